/*
 * Tests an NMEA sentence parser and the splitter that cuts a byte stream into sentences. Accepted
 * values come from a data file, one table row per sentence; a second table lists sentences that
 * must not be accepted, with the outcome each must give. Both tables run a fresh parser per row,
 * so its counters can be checked from zero. The other tests build their sentences in code and
 * cover line ends, the length limit, second 60, and streams fed in chunks, where the splitter has
 * to carry its state from one call to the next.
 */
#include "nav/NmeaLineSplitter.h"
#include "nav/NmeaParser.h"

#include <QFile>
#include <QTest>

#include <cstdio>
#include <string>
#include <vector>

using Outcome = NmeaParser::Outcome;
// Makes Outcome a metatype, so that the refusal table can hold it in a column and QFETCH can read
// it back. The macro belongs at global scope, which is why it stands before the unnamed namespace.
Q_DECLARE_METATYPE(Outcome)

namespace {

// "$" + body + "*hh" with the checksum computed here, so that a refusal
// case fails for the reason it is about and not for its checksum.
std::string sentence(const std::string &body)
{
    unsigned sum = 0;
    // The XOR runs over the text between '$' and '*', neither included. The cast to uint8_t keeps
    // a byte such as 0xb0 from being sign-extended, so the sum stays within 8 bits.
    for (char c : body)
        sum ^= uint8_t(c);
    // '*', two hex digits and the terminating NUL fill these four bytes exactly, so the number
    // must not grow beyond two digits.
    char tail[4];
    std::snprintf(tail, sizeof tail, "*%02X", sum & 0xff);
    return "$" + body + tail;
}

// The enum value is the index, so the list must keep the order of NmeaSentence::Type, counted from
// 0. A further type needs its entry here, or the read runs past the end.
const char *typeName(NmeaSentence::Type t)
{
    static const char *names[] = { "GGA", "RMC", "VTG", "HDT", "THS", "HDG", "ZDA" };
    return names[int(t)];
}

// Only the year is tested: month and day are read on the understanding that a sentence sets all
// three or none. Zero padding gives the form of the data file, such as 2002-07-04.
QString dateOf(const NmeaSentence &s)
{
    if (!s.year)
        return {};
    return QStringLiteral("%1-%2-%3")
        .arg(*s.year, 4, 10, QLatin1Char('0'))
        .arg(*s.month, 2, 10, QLatin1Char('0'))
        .arg(*s.day, 2, 10, QLatin1Char('0'));
}

// A failing QVERIFY2 returns from this helper only; the test is marked as failed, but the caller's
// loop goes on to the next key. The first check has to come before the second, which dereferences
// the optional.
void compareNumber(const char *key, const std::optional<double> &got, const QString &expected)
{
    QVERIFY2(got.has_value(), key);
    QVERIFY2(qAbs(*got - expected.toDouble()) < 1e-9,
        qPrintable(
            QStringLiteral("%1: %2, expected %3").arg(key).arg(*got, 0, 'g', 17).arg(expected)));
}

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot ending in _data fills the
// table for the slot of the same name without the suffix. Renaming one of a pair cuts the test off
// from its rows.
class tst_NmeaParser : public QObject {
    Q_OBJECT
private slots:
    void independentSentences_data();
    void independentSentences();
    void refusals_data();
    void refusals();
    void lineEndsAndLimits();
    void leapSecond();
    void splitterCutsStreams();
    void splitterDropsOverlongSentences();
};

// Sentences rendered by an independent encoder (tests/data/nav/make-nmea-sentences.py),
// with the values that encoder's own parser reads from them.
void tst_NmeaParser::independentSentences_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("expected");
    QFile file(QStringLiteral(VV_NAV_DATA_DIR "/nmea-sentences.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    int rows = 0;
    while (!file.atEnd()) {
        const QString text = QString::fromLatin1(file.readLine()).trimmed();
        if (text.isEmpty())
            continue;
        // A line holds the sentence and then its key=value pairs, parted by tabs. takeFirst()
        // removes the sentence, so parts is left with the pairs alone.
        QStringList parts = text.split(QLatin1Char('\t'));
        const QString line = parts.takeFirst();
        QTest::newRow(qPrintable(line)) << line << parts;
        ++rows;
    }
    // An empty or truncated data file would otherwise leave few rows or none, and the test would
    // pass having compared next to nothing.
    QVERIFY(rows >= 20);
}

void tst_NmeaParser::independentSentences()
{
    QFETCH(QString, line);
    QFETCH(QStringList, expected);
    NmeaParser parser;
    NmeaSentence s;
    const std::string bytes = line.toStdString();
    QCOMPARE(parser.parse(bytes, s), Outcome::Accepted);
    QCOMPARE(parser.count(Outcome::Accepted), uint64_t(1));

    QStringList seen;
    // Each pair selects one field to compare. Optional integers are read with a fallback, so an
    // unset field shows as a mismatch; the zone uses -9999 because -1 is a possible offset in
    // minutes. An unknown key fails the test, so a key added to the data file cannot go unchecked.
    for (const QString &pair : expected) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        const QString key = pair.left(eq);
        const QString value = pair.mid(eq + 1);
        seen << key;
        const QByteArray k = key.toLatin1();
        if (key == QLatin1String("type"))
            QCOMPARE(QString::fromLatin1(typeName(s.type)), value);
        else if (key == QLatin1String("talker"))
            QCOMPARE(QString::fromLatin1(s.talker), value);
        else if (key == QLatin1String("lat"))
            compareNumber(k, s.latitude, value);
        else if (key == QLatin1String("lon"))
            compareNumber(k, s.longitude, value);
        else if (key == QLatin1String("alt"))
            compareNumber(k, s.altitude, value);
        else if (key == QLatin1String("geoid"))
            compareNumber(k, s.geoidSeparation, value);
        else if (key == QLatin1String("hdop"))
            compareNumber(k, s.hdop, value);
        else if (key == QLatin1String("quality"))
            QCOMPARE(s.fixQuality, value.toInt());
        else if (key == QLatin1String("sats"))
            QCOMPARE(s.satellites.value_or(-1), value.toInt());
        else if (key == QLatin1String("time_ms"))
            QCOMPARE(s.utcMsOfDay.value_or(-1), value.toLongLong());
        else if (key == QLatin1String("date"))
            QCOMPARE(dateOf(s), value);
        else if (key == QLatin1String("knots"))
            compareNumber(k, s.speedKnots, value);
        else if (key == QLatin1String("kmh"))
            compareNumber(k, s.speedKmh, value);
        else if (key == QLatin1String("course"))
            compareNumber(k, s.courseTrue, value);
        else if (key == QLatin1String("heading"))
            compareNumber(k, s.headingTrue, value);
        else if (key == QLatin1String("magnetic"))
            compareNumber(k, s.headingMagneticSensor, value);
        else if (key == QLatin1String("deviation"))
            compareNumber(k, s.deviation, value);
        else if (key == QLatin1String("variation"))
            compareNumber(k, s.variation, value);
        else if (key == QLatin1String("mode"))
            QCOMPARE(QString(QLatin1Char(s.mode)), value);
        else if (key == QLatin1String("zone"))
            QCOMPARE(s.localZoneMinutes.value_or(-9999), value.toInt());
        else
            QFAIL(qPrintable(QStringLiteral("unknown key ") + key));
    }
    // What the encoder left out stays unset here too.
    if (!seen.contains(QLatin1String("time_ms")))
        QVERIFY(!s.utcMsOfDay);
    if (!seen.contains(QLatin1String("alt")))
        QVERIFY(!s.altitude);
    if (!seen.contains(QLatin1String("heading")))
        QVERIFY(!s.headingTrue);
    if (!seen.contains(QLatin1String("course")))
        QVERIFY(!s.courseTrue);
}

void tst_NmeaParser::refusals_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<Outcome>("outcome");
    // 14 fields, not counting the address GPGGA; the last two are empty. The field counts in the
    // row names below are reckoned the same way.
    const std::string gga = "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";
    const std::string good = sentence(gga);
    auto row = [](const char *name, const std::string &line, Outcome o) {
        QTest::newRow(name) << QString::fromStdString(line) << o;
    };
    // A last digit of '0' becomes '1' and any other becomes '0', so the digit is sure to change
    // and is still valid hex.
    row("checksum off by one", good.substr(0, good.size() - 1) + (good.back() == '0' ? "1" : "0"),
        Outcome::BadChecksum);
    // Index 10 is the '5' of 123519. The time becomes 123619, still a valid one, so nothing but
    // the checksum can give the change away.
    std::string flipped = good;
    flipped[10] = '6'; // a data digit changed in transit
    row("data changed", flipped, Outcome::BadChecksum);
    row("no checksum", "$" + gga, Outcome::Malformed);
    row("checksum not hex", "$" + gga + "*G1", Outcome::Malformed);
    row("no dollar", good.substr(1), Outcome::Malformed);
    // sentence() includes the odd byte in its sum, so in this row and the next the checksum is
    // right and the byte itself must cause the refusal.
    row("control character", sentence("GPHDT,27\x01.0,T"), Outcome::Malformed);
    row("high byte", sentence("GPHDT,27\xb0.0,T"), Outcome::Malformed);
    row("short address", sentence("GPGG,1,2"), Outcome::Malformed);
    // '$', the 6 characters of "GPTXT,", 73 letters and the 3 of "*hh" make 83, without a line
    // end.
    row("83 characters", sentence("GPTXT," + std::string(73, 'A')), Outcome::TooLong);
    row("GGA 13 fields", sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,"),
        Outcome::WrongFieldCount);
    row("GGA 15 fields", sentence(gga + ","), Outcome::WrongFieldCount);
    row("RMC 10 fields", sentence("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1"),
        Outcome::WrongFieldCount);
    row("HDT 3 fields", sentence("HEHDT,274.07,T,"), Outcome::WrongFieldCount);
    row("HDG 4 fields", sentence("HCHDG,98.3,0.6,E,12.6"), Outcome::WrongFieldCount);
    row("ZDA 5 fields", sentence("GPZDA,201530.00,04,07,2002,00"), Outcome::WrongFieldCount);
    row("VTG old form", sentence("GPVTG,054.7,034.4,005.5,010.2"), Outcome::WrongFieldCount);
    row("many fields", sentence("GPHDT" + std::string(40, ',')), Outcome::WrongFieldCount);
    row("GGA quality 0", sentence("GPGGA,123519,4807.038,N,01131.000,E,0,08,0.9,545.4,M,46.9,M,,"),
        Outcome::InvalidStatus);
    // With the right number of fields but nothing in them, a sentence counts as having no valid
    // data, not as badly written. The HDT and ZDA rows below expect the same.
    row("GGA empty", sentence("GPGGA,,,,,,,,,,,,,,"), Outcome::InvalidStatus);
    row("RMC status V",
        sentence("GPRMC,123519,V,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"),
        Outcome::InvalidStatus);
    row("RMC mode N",
        sentence("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W,N"),
        Outcome::InvalidStatus);
    row("THS mode V", sentence("INTHS,77.52,V"), Outcome::InvalidStatus);
    row("VTG mode N", sentence("GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,N"), Outcome::InvalidStatus);
    row("HDT empty", sentence("HEHDT,,T"), Outcome::InvalidStatus);
    row("ZDA empty", sentence("GPZDA,,,,,,"), Outcome::InvalidStatus);
    // The last two digits before the point are whole minutes: 4860.000 reads as 48 degrees and 60
    // minutes, and minutes have to stay below 60.
    row("minutes 60", sentence("GPGGA,123519,4860.000,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"),
        Outcome::BadField);
    row("latitude 91", sentence("GPGGA,123519,9100.000,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"),
        Outcome::BadField);
    row("longitude 181", sentence("GPGGA,123519,4807.038,N,18100.000,E,1,08,0.9,545.4,M,46.9,M,,"),
        Outcome::BadField);
    row("hemisphere X", sentence("GPGGA,123519,4807.038,X,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"),
        Outcome::BadField);
    // Quality 1 claims a fix, so empty coordinates contradict it and make a bad field. With
    // quality 0, as above, the outcome is InvalidStatus.
    row("fix without position", sentence("GPGGA,123519,,,,,1,08,0.9,545.4,M,46.9,M,,"),
        Outcome::BadField);
    row("hour 24", sentence("GPGGA,243519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"),
        Outcome::BadField);
    // strtod would take both this text and the 5e2 of the next row, which it reads as 500. The
    // parser has to be stricter than that.
    row("altitude nan", sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,nan,M,46.9,M,,"),
        Outcome::BadField);
    row("altitude exponent",
        sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,5e2,M,46.9,M,,"), Outcome::BadField);
    row("heading 361", sentence("HEHDT,361.0,T"), Outcome::BadField);
    row("heading negative", sentence("HEHDT,-1.0,T"), Outcome::BadField);
    row("heading unit M", sentence("HEHDT,274.07,M"), Outcome::BadField);
    row("THS mode X", sentence("INTHS,77.52,X"), Outcome::BadField);
    // The date is written ddmmyy, so 320394 is day 32 of March 94.
    row("RMC date 32", sentence("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,320394,,"),
        Outcome::BadField);
    row("RMC negative speed", sentence("GPRMC,123519,A,4807.038,N,01131.000,E,-1,084.4,230394,,"),
        Outcome::BadField);
    row("ZDA month 13", sentence("GPZDA,201530.00,04,13,2002,00,00"), Outcome::BadField);
    row("HDG deviation side", sentence("HCHDG,98.3,0.6,X,12.6,W"), Outcome::BadField);
    // This row and the next are well formed with a right checksum, but of kinds the parser does
    // not read. They are expected as Ignored, which refusals() does not count as refused.
    row("satellite list",
        sentence("GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00"),
        Outcome::Ignored);
    row("proprietary", sentence("PGRME,15.0,M,45.0,M,25.0,M"), Outcome::Ignored);
}

void tst_NmeaParser::refusals()
{
    QFETCH(QString, line);
    QFETCH(Outcome, outcome);
    NmeaParser parser;
    NmeaSentence s;
    QCOMPARE(parser.parse(line.toStdString(), s), outcome);
    // Counted under its reason and nowhere else.
    for (int i = 0; i < NmeaParser::kOutcomeCount; ++i)
        QCOMPARE(parser.count(Outcome(i)), uint64_t(Outcome(i) == outcome ? 1 : 0));
    const bool refused = outcome != Outcome::Accepted && outcome != Outcome::Ignored;
    QCOMPARE(parser.refusedCount(), uint64_t(refused ? 1 : 0));
}

void tst_NmeaParser::lineEndsAndLimits()
{
    NmeaParser parser;
    NmeaSentence s;
    const std::string hdt = sentence("HEHDT,274.07,T");
    for (const char *end : { "", "\r\n", "\n", "\r" }) {
        QCOMPARE(parser.parse(hdt + end, s), Outcome::Accepted);
        QCOMPARE(*s.headingTrue, 274.07);
    }
    // Lower-case checksum digits are read too.
    std::string lower = sentence("GNZDA,000001.5,29,02,2024,-05,30");
    // Makes sure that the last digit is a letter. If the sentence were changed so that its
    // checksum ended in a decimal digit, the next line would break the checksum instead of testing
    // lower case.
    QCOMPARE(lower.substr(lower.size() - 2), std::string("6A"));
    lower.back() = 'a';
    QCOMPARE(parser.parse(lower, s), Outcome::Accepted);
    // 80 characters and the line end: the longest the standard allows.
    const std::string longest = sentence("GPTXT," + std::string(70, 'A'));
    QCOMPARE(longest.size(), std::size_t(80));
    // TXT is not a type that is read, so Ignored shows that the length of 82 bytes was let
    // through. A second line end makes 84 and has to be refused.
    QCOMPARE(parser.parse(longest + "\r\n", s), Outcome::Ignored);
    QCOMPARE(parser.parse(longest + "\r\n\r\n", s), Outcome::TooLong);
    // No sentence at all, yet TooLong is expected and not Malformed: for such input the length
    // decides before the content.
    QCOMPARE(parser.parse(std::string(100000, '$'), s), Outcome::TooLong);
    QCOMPARE(parser.parse("", s), Outcome::Malformed);
    // The XOR of an empty body is 0, so the checksum matches; the missing address is what makes it
    // malformed.
    QCOMPARE(parser.parse("$*00", s), Outcome::Malformed);
}

void tst_NmeaParser::leapSecond()
{
    NmeaParser parser;
    NmeaSentence s;
    QCOMPARE(parser.parse(sentence("GPZDA,235960,31,12,2016,,"), s), Outcome::Accepted);
    // 23 * 3600 + 59 * 60 + 60 = 86400 seconds. The value runs one second past the last ordinary
    // one, 86399000 ms, and is not wrapped to 0 of the next day.
    QCOMPARE(*s.utcMsOfDay, int64_t(86400000));
    QCOMPARE(parser.parse(sentence("GPZDA,235961,31,12,2016,,"), s), Outcome::BadField);
}

void tst_NmeaParser::splitterCutsStreams()
{
    const std::string a = sentence("HEHDT,274.07,T");
    const std::string b = sentence("GPZDA,201530.00,04,07,2002,00,00");
    // Text without '$' yields nothing, a '$' within a line starts afresh so that "$GPGGA,half" is
    // lost and the sentence after it kept, and empty lines give no sentence.
    const std::string stream = "noise,*12\r\n" + a + "\r\n" + "$GPGGA,half" + b + "\n\n\r" + a
        + "\r\n" + "$GPHDT,1.0,T*"; // the last one has no line end yet
    const std::vector<std::string> expected { a, b, a };
    // Whole, byte by byte and in uneven chunks: the same sentences.
    for (std::size_t chunk : { stream.size(), std::size_t(1), std::size_t(7) }) {
        // A new splitter for each chunk size, kept across all its feeds: with chunks of 1 or 7 a
        // sentence is complete only after several calls.
        NmeaLineSplitter splitter;
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < stream.size(); i += chunk) {
            const std::size_t n = std::min(chunk, stream.size() - i);
            // The views are copied into strings, so the comparison after the loop does not depend
            // on how long a view stays valid.
            splitter.feed(reinterpret_cast<const uint8_t *>(stream.data() + i), n,
                [&](std::string_view line) { lines.emplace_back(line); });
        }
        QCOMPARE(lines, expected);
    }
}

void tst_NmeaParser::splitterDropsOverlongSentences()
{
    const std::string fits = sentence("GPTXT," + std::string(70, 'A'));
    // One letter more than fits: 81 characters against 80.
    const std::string overlong = sentence("GPTXT," + std::string(71, 'A'));
    const std::string good = sentence("HEHDT,274.07,T");
    const std::string stream = fits + "\r\n" + overlong + "\r\n" + good + "\r\n"
        + std::string(5000, 'x') + "\r\n" + good + "\r\n";
    NmeaLineSplitter splitter;
    std::vector<std::string> lines;
    splitter.feed(reinterpret_cast<const uint8_t *>(stream.data()), stream.size(),
        [&](std::string_view line) { lines.emplace_back(line); });
    QCOMPARE(lines, (std::vector<std::string> { fits, good, good }));
    // The 5000 bytes of 'x' hold no '$' and so are noise, not an overlong sentence; only the one
    // of 81 characters is counted.
    QCOMPARE(splitter.overlongCount(), uint64_t(1));
}

QTEST_APPLESS_MAIN(tst_NmeaParser)
#include "tst_NmeaParser.moc"
