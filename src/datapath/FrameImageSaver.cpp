/*
 * Writes a frame's image to disk under its frame number while export is switched on. Both settings
 * are atomics, so another thread may change them during a save.
 */
#include "FrameImageSaver.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

void FrameImageSaver::setExport(int format, bool on)
{
    m_png = format == 0;
    m_on = on;
}

bool FrameImageSaver::save(const QImage &image, uint32_t frameSerialNum, const QString &directory)
{
    if (!m_on.load() || image.isNull())
        return false;
    // Read once, so that the suffix and the encoder agree even if setExport() changes the format
    // meanwhile.
    const bool png = m_png.load();
    const QString base = QDir(directory).filePath(QString::number(frameSerialNum));
    const QString suffix = png ? QStringLiteral(".png") : QStringLiteral(".jpg");
    QString path = base + suffix;
    // Frame numbers restart with every sonar start; an earlier image is kept.
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = base + QLatin1Char('_') + QString::number(n) + suffix;
    if (!QDir().mkpath(directory) || !image.save(path, png ? "PNG" : "JPG")) {
        qWarning() << "保存失败:" << path;
        return false;
    }
    return true;
}
