#pragma once

#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

// What ffprobe reads of a video's first stream, decoding every frame:
// codec_name, codec_tag_string, pix_fmt, width, height, r_frame_rate and
// nb_read_frames as key=value; empty when ffprobe is missing or fails.
namespace VideoProbe {

inline QString ffprobe()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
}

inline QMap<QString, QString> stream(const QString &path)
{
    QMap<QString, QString> values;
    if (ffprobe().isEmpty())
        return values;
    QProcess p;
    p.start(ffprobe(),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
            QStringLiteral("-select_streams"), QStringLiteral("v:0"),
            QStringLiteral("-show_entries"),
            QStringLiteral("stream=codec_name,codec_tag_string,pix_fmt,width,height,"
                           "r_frame_rate,nb_read_frames"),
            QStringLiteral("-of"), QStringLiteral("default=noprint_wrappers=1"), path });
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return values;
    for (const QString &line :
        QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            values.insert(line.left(eq), line.mid(eq + 1).trimmed());
    }
    return values;
}

} // namespace VideoProbe
