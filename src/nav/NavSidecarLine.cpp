/*
 * Turns one navigation input into a tab-separated text line and back, with the same limits in both
 * directions. encode() refuses by returning an empty array and decode() by returning nothing, and
 * neither tells which check failed. Both rely on cleanSource(): encoding repairs a bad source
 * name, while decoding rejects a name that the repair would change. A new field or a wider
 * character set therefore has to be added on both sides.
 */
#include "NavSidecarLine.h"

#include <QList>

namespace {

bool sourceCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.'
        || u == '_' || u == ':' || u == '/' || u == '@' || u == '-';
}

// Printable ASCII without the tab: a sentence never spans fields or lines.
bool sentenceText(const QByteArray &text)
{
    // Bytes from 0x80 up fail whether char is signed or not: 0xC3 is -61, below 0x20, or 195,
    // above 0x7e.
    for (char c : text) {
        if (c < 0x20 || c > 0x7e)
            return false;
    }
    return true;
}

// Needed before fromHex(), which skips characters that are not hex digits instead of failing.
// Capitals are refused because toHex() writes lower case.
bool lowerHex(const QByteArray &text)
{
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

} // namespace

// Cutting comes first, then replacing, so the result has 1 to 64 characters and a second pass
// leaves it unchanged; decode() depends on that. "gps 1" becomes "gps_1".
QString NavSidecarLine::cleanSource(const QString &source)
{
    QString clean = source.left(kMaxSourceLength);
    for (QChar &c : clean) {
        if (!sourceCharacter(c))
            c = QLatin1Char('_');
    }
    return clean.isEmpty() ? QStringLiteral("_") : clean;
}

QByteArray NavSidecarLine::encode() const
{
    QByteArray body;
    if (utcMs < 0)
        return {};
    if (kind == Kind::Nmea) {
        if (payload.isEmpty() || payload.size() > kMaxSentenceLength || !sentenceText(payload))
            return {};
        body = payload;
    } else {
        if (payload.isEmpty() || payload.size() > kMaxFrameLength)
            return {};
        body = payload.toHex();
    }
    QByteArray line = QByteArray::number(utcMs);
    line += '\t';
    line += cleanSource(source).toLatin1();
    line += '\t';
    line += char(kind);
    line += '\t';
    line += body;
    line += '\n';
    return line;
}

std::optional<NavSidecarLine> NavSidecarLine::decode(const QByteArray &line)
{
    // The limit counts the line end, which is already gone here, so the longest text let through
    // is 20 + 1 + 64 + 3 + 560 = 648 characters.
    if (line.size() >= kMaxLineLength)
        return std::nullopt;
    const QList<QByteArray> fields = line.split('\t');
    if (fields.size() != 4 || fields[2].size() != 1)
        return std::nullopt;
    NavSidecarLine out;
    bool ok = false;
    out.utcMs = fields[0].toLongLong(&ok);
    if (!ok || out.utcMs < 0)
        return std::nullopt;
    const QString source = QString::fromLatin1(fields[1]);
    if (source.isEmpty() || cleanSource(source) != source)
        return std::nullopt;
    out.source = source;
    const QByteArray &body = fields[3];
    switch (fields[2][0]) {
    case 'N':
        if (body.isEmpty() || body.size() > kMaxSentenceLength || !sentenceText(body))
            return std::nullopt;
        out.kind = Kind::Nmea;
        out.payload = body;
        return out;
    case 'M':
        if (body.isEmpty() || body.size() % 2 != 0 || body.size() > 2 * kMaxFrameLength
            || !lowerHex(body))
            return std::nullopt;
        out.kind = Kind::Mavlink;
        out.payload = QByteArray::fromHex(body);
        return out;
    default:
        return std::nullopt;
    }
}
