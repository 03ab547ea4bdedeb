/*
 * Maps a codec's words to its label, four-character code, fallback and frame size, with the id as
 * the only state.
 */
#include "VideoCodec.h"

#include <QStringList>

namespace {

// The first character lands in the lowest byte, so 'a','v','c','1' gives 0x31637661. The masks
// keep a negative char from spreading its sign into the other bytes.
constexpr int fourccOf(char a, char b, char c, char d)
{
    return (a & 0xff) | (b & 0xff) << 8 | (c & 0xff) << 16 | (d & 0xff) << 24;
}

} // namespace

std::optional<VideoCodec> VideoCodec::parse(const QString &text)
{
    const QString word = text.trimmed().toLower();
    if (word == QLatin1String("h264") || word == QLatin1String("h.264")
        || word == QLatin1String("avc1"))
        return VideoCodec(H264);
    if (word == QLatin1String("mp4v"))
        return VideoCodec(Mp4v);
    return std::nullopt;
}

QStringList VideoCodec::labels()
{
    return { VideoCodec(H264).label(), VideoCodec(Mp4v).label() };
}

QString VideoCodec::label() const
{
    return m_id == H264 ? QStringLiteral("h264") : QStringLiteral("mp4v");
}

int VideoCodec::fourcc() const
{
    return m_id == H264 ? fourccOf('a', 'v', 'c', '1') : fourccOf('m', 'p', '4', 'v');
}

std::optional<VideoCodec> VideoCodec::fallback() const
{
    // Only H.264 has a successor, so a caller that follows fallbacks ends at mp4v.
    if (m_id == H264)
        return VideoCodec(Mp4v);
    return std::nullopt;
}

QSize VideoCodec::encodedSize(QSize size) const
{
    // The lowest bit is 1 for an odd side: 641 becomes 642, 640 stays.
    return QSize(size.width() + (size.width() & 1), size.height() + (size.height() & 1));
}
