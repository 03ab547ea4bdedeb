#pragma once

#include <QList>
#include <QSize>
#include <QString>

#include <optional>

// The video codecs the MP4 exports and the window recording write. H.264
// (yuv420p) plays in web browsers and phones and is the default; MPEG-4
// Part 2 ("mp4v") stays available for players that expect it and is what an
// export falls back to when no H.264 encoder opens. The display setting, the
// converter's --codec option and the writers all go through this one rule.
class VideoCodec {
public:
    enum Id { H264, Mp4v };

    constexpr VideoCodec(Id id = H264)
        : m_id(id)
    {
    }

    // "h264" (also "avc1", "H.264") or "mp4v", any case and surrounding
    // blanks; nothing for any other text.
    static std::optional<VideoCodec> parse(const QString &text);
    // The codecs the command line and the settings accept, as labels.
    static QStringList labels();

    Id id() const { return m_id; }
    // "h264" or "mp4v": the setting's stored value and the option's word.
    QString label() const;
    // The encoder's four-character code: "avc1" or "mp4v".
    int fourcc() const;
    // The codec to try when this one's encoder cannot be opened, if any.
    std::optional<VideoCodec> fallback() const;
    // The frame size the encoder is opened with for pictures of `size`:
    // both codecs are written as yuv420p, whose chroma planes are halved, so
    // the sides must be even. An odd side is rounded up here and the writers
    // fit their pictures into the size; left to the encoder library, the
    // video would silently lose a row or column.
    QSize encodedSize(QSize size) const;

    friend bool operator==(VideoCodec a, VideoCodec b) { return a.m_id == b.m_id; }
    friend bool operator!=(VideoCodec a, VideoCodec b) { return a.m_id != b.m_id; }

private:
    Id m_id;
};
