/*
 * Turns one line of text into an NmeaSentence or a reason for refusing it. parse counts whatever
 * parseChecked returns, and parseChecked goes from the general to the specific: length, framing,
 * checksum, address, field split, then the parser of the type. The type parsers share small field
 * readers and write into `out` as they go, so a refusal can leave it half filled. The counters are
 * the only state kept between calls.
 */
#include "NmeaParser.h"

#include <charconv>
#include <cmath>

namespace {

using Outcome = NmeaParser::Outcome;

// A supported sentence has at most 14 data fields; a few more still tell a
// wrong count apart from a field list cut short.
constexpr std::size_t kMaxFields = 24;

struct Fields {
    std::array<std::string_view, kMaxFields> at;
    std::size_t count = 0;
    bool overflow = false;
};

// The views point into the caller's line and are valid only as long as its bytes are. Empty fields
// are kept, since the type parsers go by position: "a,,b" gives "a", "" and "b", and empty data
// gives one empty field.
Fields split(std::string_view data)
{
    Fields f;
    for (;;) {
        const std::size_t comma = data.find(',');
        // Tested before storing, so a 25th field sets overflow instead of writing past the array.
        if (f.count == kMaxFields) {
            f.overflow = true;
            return f;
        }
        f.at[f.count++] = data.substr(0, comma);
        if (comma == std::string_view::npos)
            return f;
        data.remove_prefix(comma + 1);
    }
}

// Reads both letter cases; -1 lets the caller refuse a bad checksum digit before the two are
// combined.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A decimal number: optional sign, digits with at most one point, at least
// one digit. No exponent, no "inf" or "nan", which from_chars would take.
bool parseNumber(std::string_view s, double &value)
{
    std::size_t i = 0;
    if (!s.empty() && (s[0] == '-' || s[0] == '+'))
        i = 1;
    bool digit = false;
    bool point = false;
    for (std::size_t k = i; k < s.size(); ++k) {
        if (isDigit(s[k]))
            digit = true;
        else if (s[k] == '.' && !point)
            point = true;
        else
            return false;
    }
    // Refuses an empty text, a lone sign and a lone point, and so makes sure that s[0] below
    // exists.
    if (!digit)
        return false;
    // from_chars takes no leading "+".
    if (s[0] == '+')
        s.remove_prefix(1);
    // The syntax is settled by now, so what can still fail is a value outside the range of a
    // double.
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(value);
}

bool parseInt(std::string_view s, int &value)
{
    std::size_t i = 0;
    if (!s.empty() && (s[0] == '-' || s[0] == '+'))
        i = 1;
    // Nine digits at most keep the sum below within a 32-bit int: the largest is 999999999. The
    // first test refuses an empty text or a lone sign.
    if (i == s.size() || s.size() - i > 9)
        return false;
    for (std::size_t k = i; k < s.size(); ++k) {
        if (!isDigit(s[k]))
            return false;
    }
    int v = 0;
    for (std::size_t k = i; k < s.size(); ++k)
        v = v * 10 + (s[k] - '0');
    value = s[0] == '-' ? -v : v;
    return true;
}

// Checks nothing itself: the caller must pass two characters already known to be digits.
int twoDigits(std::string_view s)
{
    return (s[0] - '0') * 10 + (s[1] - '0');
}

// True for an empty text as well, so a caller that needs digits to be present has to test the
// length.
bool allDigits(std::string_view s)
{
    for (char c : s) {
        if (!isDigit(c))
            return false;
    }
    return true;
}

// hhmmss with an optional fraction of a second; milliseconds since midnight.
bool parseTime(std::string_view s, int64_t &msOfDay)
{
    if (s.size() < 6 || !allDigits(s.substr(0, 6)))
        return false;
    const int h = twoDigits(s.substr(0, 2));
    const int m = twoDigits(s.substr(2, 2));
    const int sec = twoDigits(s.substr(4, 2));
    // 60: a leap second.
    if (h > 23 || m > 59 || sec > 60)
        return false;
    // Missing digits count as zeros: ".5" gives 500 and ".1239" gives 123. A point with nothing
    // after it is accepted and gives 0.
    int ms = 0;
    if (s.size() > 6) {
        const std::string_view fraction = s.substr(7);
        if (s[6] != '.' || !allDigits(fraction))
            return false;
        // Milliseconds, the finer digits dropped.
        for (std::size_t k = 0; k < 3; ++k)
            ms = ms * 10 + (k < fraction.size() ? fraction[k] - '0' : 0);
    }
    // "123519.5" is 12 * 60 + 35 = 755 minutes, 45319 seconds, and so 45319500 ms.
    msOfDay = ((int64_t(h) * 60 + m) * 60 + sec) * 1000 + ms;
    return true;
}

// ddmmyy; two-digit years 69-99 are 1969-1999, 00-68 are 2000-2068.
bool parseDate(std::string_view s, NmeaSentence &out)
{
    if (s.size() != 6 || !allDigits(s))
        return false;
    const int d = twoDigits(s.substr(0, 2));
    const int m = twoDigits(s.substr(2, 2));
    const int y = twoDigits(s.substr(4, 2));
    if (d < 1 || d > 31 || m < 1 || m > 12)
        return false;
    out.day = d;
    out.month = m;
    out.year = y >= 69 ? 1900 + y : 2000 + y;
    return true;
}

// A coordinate as (d)ddmm.mmmm with its hemisphere letter. Both fields empty
// leave the value unset; one of them alone is a bad field.
Outcome parseCoordinate(std::string_view value, std::string_view hemisphere, char positive,
    char negative, double limit, std::optional<double> &out)
{
    if (value.empty() && hemisphere.empty())
        return Outcome::Accepted;
    if (value.empty() || hemisphere.size() != 1
        || (hemisphere[0] != positive && hemisphere[0] != negative))
        return Outcome::BadField;
    // The sign comes from the hemisphere letter alone, so a number with its own sign is refused.
    if (value[0] == '-' || value[0] == '+')
        return Outcome::BadField;
    double raw = 0;
    if (!parseNumber(value, raw))
        return Outcome::BadField;
    // The last two digits before the point belong to the minutes: 4807.038 splits into 48 degrees
    // and 7.038 minutes, which gives 48.1173 degrees.
    const double degrees = std::floor(raw / 100.0);
    const double minutes = raw - degrees * 100.0;
    // 4860.0 is refused here rather than read as 49 degrees.
    if (minutes >= 60.0)
        return Outcome::BadField;
    const double result = degrees + minutes / 60.0;
    // Compared with the minutes added, so a latitude of 9000.0 passes and 9000.1 does not.
    if (result > limit)
        return Outcome::BadField;
    out = hemisphere[0] == negative ? -result : result;
    return Outcome::Accepted;
}

// An optional number field.
bool optionalNumber(std::string_view s, std::optional<double> &out)
{
    if (s.empty())
        return true;
    double v = 0;
    if (!parseNumber(s, v))
        return false;
    out = v;
    return true;
}

// An optional angle in degrees, 0 to 360.
bool optionalAngle(std::string_view s, std::optional<double> &out)
{
    if (!optionalNumber(s, out))
        return false;
    // A value out of range is already stored at this point; the callers answer BadField, after
    // which `out` must not be used.
    return !out || (*out >= 0.0 && *out <= 360.0);
}

// An optional non-negative number (speed, dilution).
bool optionalMagnitude(std::string_view s, std::optional<double> &out)
{
    return optionalNumber(s, out) && (!out || *out >= 0.0);
}

// An optional unit letter: empty or exactly `unit`.
bool unitIs(std::string_view s, char unit)
{
    return s.empty() || (s.size() == 1 && s[0] == unit);
}

// An optional east/west signed magnitude.
bool optionalEastWest(std::string_view value, std::string_view side, std::optional<double> &out)
{
    if (value.empty() && side.empty())
        return true;
    double v = 0;
    // A value without its letter or a letter without its value ends here: parseNumber refuses the
    // empty value, the size test the missing letter.
    if (!parseNumber(value, v) || v < 0.0 || v > 180.0 || side.size() != 1
        || (side[0] != 'E' && side[0] != 'W'))
        return false;
    // East is positive: "3.1" with "W" gives -3.1.
    out = side[0] == 'W' ? -v : v;
    return true;
}

// fmod keeps the sign of its argument, so a negative remainder is lifted by a full turn: -5 gives
// 355, and 370 gives 10.
double normalizedDegrees(double d)
{
    d = std::fmod(d, 360.0);
    return d < 0.0 ? d + 360.0 : d;
}

// The mode indicator of NMEA 2.3 and later: 'N' says the data is not valid.
Outcome checkMode(std::string_view mode)
{
    // An empty indicator is no objection; the status or the values of the sentence then decide.
    if (mode.empty())
        return Outcome::Accepted;
    if (mode.size() != 1)
        return Outcome::BadField;
    switch (mode[0]) {
    case 'N':
        return Outcome::InvalidStatus;
    case 'A':
    case 'D':
    case 'E':
    case 'F':
    case 'M':
    case 'P':
    case 'R':
    case 'S':
        return Outcome::Accepted;
    default:
        return Outcome::BadField;
    }
}

// The UTC time (optional) and the position of GGA and RMC; `position` points
// at four fields: latitude, N/S, longitude, E/W. A fix without a position is
// no fix.
Outcome parseTimeAndPosition(
    std::string_view time, const std::string_view *position, NmeaSentence &out)
{
    if (!time.empty()) {
        int64_t ms = 0;
        if (!parseTime(time, ms))
            return Outcome::BadField;
        out.utcMsOfDay = ms;
    }
    Outcome r = parseCoordinate(position[0], position[1], 'N', 'S', 90.0, out.latitude);
    if (r != Outcome::Accepted)
        return r;
    r = parseCoordinate(position[2], position[3], 'E', 'W', 180.0, out.longitude);
    if (r != Outcome::Accepted)
        return r;
    // parseCoordinate accepts a pair of empty fields, so a missing position shows only here.
    if (!out.latitude || !out.longitude)
        return Outcome::BadField;
    return Outcome::Accepted;
}

// Fields: 0 time, 1 to 4 position, 5 fix quality, 6 satellites, 7 dilution, 8 and 9 altitude with
// its unit, 10 and 11 geoid separation with its unit. The last two must be present but are not
// read.
Outcome parseGga(const Fields &f, NmeaSentence &out)
{
    if (f.count != 14)
        return Outcome::WrongFieldCount;
    // The quality is judged before the position, so a sentence without a fix counts as
    // InvalidStatus and not as BadField for its empty coordinates.
    if (f.at[5].empty())
        return Outcome::InvalidStatus;
    if (f.at[5].size() != 1 || !isDigit(f.at[5][0]))
        return Outcome::BadField;
    out.fixQuality = f.at[5][0] - '0';
    if (out.fixQuality == 0)
        return Outcome::InvalidStatus;
    const Outcome r = parseTimeAndPosition(f.at[0], &f.at[1], out);
    if (r != Outcome::Accepted)
        return r;
    if (!f.at[6].empty()) {
        int n = 0;
        if (!parseInt(f.at[6], n) || n < 0)
            return Outcome::BadField;
        out.satellites = n;
    }
    // A unit other than M refuses the sentence, because the number would otherwise be stored as
    // metres.
    if (!optionalMagnitude(f.at[7], out.hdop) || !optionalNumber(f.at[8], out.altitude)
        || !unitIs(f.at[9], 'M') || !optionalNumber(f.at[10], out.geoidSeparation)
        || !unitIs(f.at[11], 'M'))
        return Outcome::BadField;
    return Outcome::Accepted;
}

// Fields: 0 time, 1 status, 2 to 5 position, 6 speed, 7 course, 8 date, 9 and 10 variation, then a
// mode indicator when there are twelve and one more status when there are thirteen.
Outcome parseRmc(const Fields &f, NmeaSentence &out)
{
    if (f.count < 11 || f.count > 13)
        return Outcome::WrongFieldCount;
    // Both the status and the mode come before the position, so a receiver without a fix is
    // counted under InvalidStatus even when its coordinates are empty.
    if (f.at[1] == "V")
        return Outcome::InvalidStatus;
    if (f.at[1] != "A")
        return Outcome::BadField;
    if (f.count >= 12) {
        const Outcome mode = checkMode(f.at[11]);
        if (mode != Outcome::Accepted)
            return mode;
    }
    if (f.count == 13 && f.at[12] == "V")
        return Outcome::InvalidStatus;
    const Outcome r = parseTimeAndPosition(f.at[0], &f.at[2], out);
    if (r != Outcome::Accepted)
        return r;
    if (!optionalMagnitude(f.at[6], out.speedKnots) || !optionalAngle(f.at[7], out.courseTrue))
        return Outcome::BadField;
    // parseDate sets day, month and year together or not at all, so no partial date arises.
    if (!f.at[8].empty() && !parseDate(f.at[8], out))
        return Outcome::BadField;
    if (!optionalEastWest(f.at[9], f.at[10], out.variation))
        return Outcome::BadField;
    return Outcome::Accepted;
}

// Four pairs of a value and its unit letter: true course, magnetic course, speed in knots, speed
// in km/h. A ninth field, when present, is the mode indicator.
Outcome parseVtg(const Fields &f, NmeaSentence &out)
{
    if (f.count != 8 && f.count != 9)
        return Outcome::WrongFieldCount;
    if (f.count == 9) {
        const Outcome mode = checkMode(f.at[8]);
        if (mode != Outcome::Accepted)
            return mode;
    }
    // The magnetic course is checked like the others, so a damaged one refuses the sentence, but
    // its value is not kept.
    std::optional<double> magnetic;
    if (!optionalAngle(f.at[0], out.courseTrue) || !unitIs(f.at[1], 'T')
        || !optionalAngle(f.at[2], magnetic) || !unitIs(f.at[3], 'M')
        || !optionalMagnitude(f.at[4], out.speedKnots) || !unitIs(f.at[5], 'N')
        || !optionalMagnitude(f.at[6], out.speedKmh) || !unitIs(f.at[7], 'K'))
        return Outcome::BadField;
    // A magnetic course alone is not enough: none of the values handed on would be set.
    if (!out.courseTrue && !out.speedKnots && !out.speedKmh)
        return Outcome::InvalidStatus;
    return Outcome::Accepted;
}

Outcome parseHdt(const Fields &f, NmeaSentence &out)
{
    if (f.count != 2)
        return Outcome::WrongFieldCount;
    // An empty heading means there is no data, which is counted apart from a heading that cannot
    // be read.
    if (f.at[0].empty())
        return Outcome::InvalidStatus;
    if (!optionalAngle(f.at[0], out.headingTrue) || !unitIs(f.at[1], 'T'))
        return Outcome::BadField;
    return Outcome::Accepted;
}

Outcome parseThs(const Fields &f, NmeaSentence &out)
{
    if (f.count != 2)
        return Outcome::WrongFieldCount;
    // V is tested before the heading, so such a sentence is InvalidStatus whatever its heading
    // field holds.
    if (f.at[1] == "V")
        return Outcome::InvalidStatus;
    if (f.at[1].size() != 1)
        return Outcome::BadField;
    const char mode = f.at[1][0];
    if (mode != 'A' && mode != 'E' && mode != 'M' && mode != 'S')
        return Outcome::BadField;
    out.mode = mode;
    if (f.at[0].empty())
        return Outcome::InvalidStatus;
    if (!optionalAngle(f.at[0], out.headingTrue))
        return Outcome::BadField;
    return Outcome::Accepted;
}

// Fields: 0 sensor heading, 1 and 2 deviation, 3 and 4 variation, each with E or W. A missing
// deviation counts as 0, while a missing variation leaves headingTrue unset. With 355.0, 1.0 E and
// 8.0 E the sum is 364.0, so the true heading is 4.0.
Outcome parseHdg(const Fields &f, NmeaSentence &out)
{
    if (f.count != 5)
        return Outcome::WrongFieldCount;
    if (f.at[0].empty())
        return Outcome::InvalidStatus;
    if (!optionalAngle(f.at[0], out.headingMagneticSensor)
        || !optionalEastWest(f.at[1], f.at[2], out.deviation)
        || !optionalEastWest(f.at[3], f.at[4], out.variation))
        return Outcome::BadField;
    // True heading = sensor heading + deviation (magnetic) + variation (true).
    if (out.variation)
        out.headingTrue = normalizedDegrees(
            *out.headingMagneticSensor + out.deviation.value_or(0.0) + *out.variation);
    return Outcome::Accepted;
}

// Fields: 0 time, 1 day, 2 month, 3 year, 4 zone hours, 5 zone minutes. Time and date must all be
// there; the zone may be left out.
Outcome parseZda(const Fields &f, NmeaSentence &out)
{
    if (f.count != 6)
        return Outcome::WrongFieldCount;
    if (f.at[0].empty() || f.at[1].empty() || f.at[2].empty() || f.at[3].empty())
        return Outcome::InvalidStatus;
    int64_t ms = 0;
    if (!parseTime(f.at[0], ms))
        return Outcome::BadField;
    int d = 0, m = 0, y = 0;
    // parseInt would take a sign, so allDigits first keeps "+5" from passing as a day.
    if (!allDigits(f.at[1]) || !allDigits(f.at[2]) || f.at[3].size() != 4 || !allDigits(f.at[3])
        || !parseInt(f.at[1], d) || !parseInt(f.at[2], m) || !parseInt(f.at[3], y) || d < 1
        || d > 31 || m < 1 || m > 12)
        return Outcome::BadField;
    out.utcMsOfDay = ms;
    out.day = d;
    out.month = m;
    out.year = y;
    // One zone field may stand alone; the empty one then counts as 0. With both empty,
    // localZoneMinutes stays unset.
    if (!f.at[4].empty() || !f.at[5].empty()) {
        int zh = 0, zm = 0;
        if ((!f.at[4].empty() && !parseInt(f.at[4], zh))
            || (!f.at[5].empty() && !parseInt(f.at[5], zm)) || zh < -13 || zh > 13 || zm < -59
            || zm > 59)
            return Outcome::BadField;
        // The minutes carry the sign of the hours.
        const bool negative = zh < 0 || (zh == 0 && f.at[4].size() > 0 && f.at[4][0] == '-');
        // Hours "-03" with minutes "30" give -180 - 30 = -210. For "-00" the number has lost its
        // sign, so the test above looks at the text: with "30" that gives -30.
        const int minutes = zm < 0 ? -zm : zm;
        out.localZoneMinutes = negative ? zh * 60 - minutes : zh * 60 + minutes;
    }
    return Outcome::Accepted;
}

} // namespace

NmeaParser::Outcome NmeaParser::parse(std::string_view line, NmeaSentence &out)
{
    const Outcome outcome = parseChecked(line, out);
    // The outcome is used directly as the index, so kOutcomeCount must be derived from the last
    // enumerator.
    ++m_counts[std::size_t(outcome)];
    return outcome;
}

// Relies on the order of the enum: everything from TooLong on is a refusal. A new outcome that is
// not one has to stand before TooLong.
uint64_t NmeaParser::refusedCount() const
{
    uint64_t n = 0;
    for (int i = int(Outcome::TooLong); i < kOutcomeCount; ++i)
        n += m_counts[std::size_t(i)];
    return n;
}

const char *NmeaParser::outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Accepted:
        return "accepted";
    case Outcome::Ignored:
        return "ignored";
    case Outcome::TooLong:
        return "too long";
    case Outcome::Malformed:
        return "malformed";
    case Outcome::BadChecksum:
        return "bad checksum";
    case Outcome::WrongFieldCount:
        return "wrong field count";
    case Outcome::InvalidStatus:
        return "invalid status";
    case Outcome::BadField:
        return "bad field";
    }
    // Reached only by a value that is no enumerator.
    return "?";
}

NmeaParser::Outcome NmeaParser::parseChecked(std::string_view line, NmeaSentence &out)
{
    // The line end counts toward the limit; without one, its two characters are assumed.
    if (line.size() > kMaxSentenceLength)
        return Outcome::TooLong;
    // "\n" goes first because it stands last in "\r\n"; in the other order the "\r" would stay on.
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    // At most 80 characters may remain: a line of 81 without a line end passes the first test and
    // is refused here.
    if (line.size() > kMaxSentenceLength - 2)
        return Outcome::TooLong;

    // The shortest framed line is "$*00" with four characters, so star is at least 1 and the
    // indexes below stay inside the line.
    if (line.size() < 4 || line[0] != '$')
        return Outcome::Malformed;
    // The "*" must be third from the end, so anything left after the two digits makes the line
    // Malformed.
    const std::size_t star = line.size() - 3;
    if (line[star] != '*')
        return Outcome::Malformed;
    const int hi = hexValue(line[star + 1]);
    const int lo = hexValue(line[star + 2]);
    if (hi < 0 || lo < 0)
        return Outcome::Malformed;
    const std::string_view body = line.substr(1, star - 1);
    uint8_t sum = 0;
    // A byte of 0x80 or more fails either way: where char is signed it is below 0x20, where it is
    // not it is above 0x7e.
    for (char c : body) {
        // Printable ASCII only; "$", "*" and "!" are delimiters, never data.
        if (c < 0x20 || c > 0x7e || c == '$' || c == '*' || c == '!')
            return Outcome::Malformed;
        sum ^= uint8_t(c);
    }
    // The first digit is the high half: "47" is 4 * 16 + 7 = 71.
    if (sum != uint8_t(hi * 16 + lo))
        return Outcome::BadChecksum;

    // Without a comma the whole body is the address, since substr takes npos as up to the end.
    const std::size_t comma = body.find(',');
    const std::string_view address = body.substr(0, comma);
    if (address.size() != 5) {
        // Proprietary sentences ("$P" and a maker's code) have other addresses.
        return !address.empty() && address[0] == 'P' ? Outcome::Ignored : Outcome::Malformed;
    }
    for (char c : address) {
        if (!((c >= 'A' && c <= 'Z') || isDigit(c)))
            return Outcome::Malformed;
    }
    // Must come before the type is read, or a five-character proprietary address ending in "GGA"
    // would be parsed as a position.
    if (address[0] == 'P')
        return Outcome::Ignored;
    const std::string_view type = address.substr(2);
    NmeaSentence::Type kind;
    if (type == "GGA")
        kind = NmeaSentence::Type::GGA;
    else if (type == "RMC")
        kind = NmeaSentence::Type::RMC;
    else if (type == "VTG")
        kind = NmeaSentence::Type::VTG;
    else if (type == "HDT")
        kind = NmeaSentence::Type::HDT;
    else if (type == "THS")
        kind = NmeaSentence::Type::THS;
    else if (type == "HDG")
        kind = NmeaSentence::Type::HDG;
    else if (type == "ZDA")
        kind = NmeaSentence::Type::ZDA;
    else
        return Outcome::Ignored;

    // No comma means a count of 0, which each type parser refuses before it touches a field.
    const Fields fields
        = comma == std::string_view::npos ? Fields {} : split(body.substr(comma + 1));
    if (fields.overflow)
        return Outcome::WrongFieldCount;
    // The readers leave the value of an empty field alone, so without this reset a value from an
    // earlier sentence would pass as one of this sentence. It also zeroes talker[2], the
    // terminator. Lines refused or ignored above leave `out` untouched.
    out = NmeaSentence {};
    out.type = kind;
    out.talker[0] = address[0];
    out.talker[1] = address[1];
    switch (kind) {
    case NmeaSentence::Type::GGA:
        return parseGga(fields, out);
    case NmeaSentence::Type::RMC:
        return parseRmc(fields, out);
    case NmeaSentence::Type::VTG:
        return parseVtg(fields, out);
    case NmeaSentence::Type::HDT:
        return parseHdt(fields, out);
    case NmeaSentence::Type::THS:
        return parseThs(fields, out);
    case NmeaSentence::Type::HDG:
        return parseHdg(fields, out);
    case NmeaSentence::Type::ZDA:
        return parseZda(fields, out);
    }
    return Outcome::Ignored;
}
