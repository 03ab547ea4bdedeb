#pragma once

#include <QImage>
#include <QString>

#include <atomic>
#include <cstdint>

// Saves every frame image that processing shows, while switched on, as
// "outImage/<frame number>.png" (or ".jpg") under the working directory:
// coloured, unmirrored, without overlays. Switched from the GUI thread, used
// by the processing worker. A name that is taken gets "_1", "_2", ...
class FrameImageSaver {
public:
    // format: 0 PNG, anything else JPEG.
    void setExport(int format, bool on);
    bool isOn() const { return m_on.load(); }
    // False when the image could not be saved (logged).
    bool save(const QImage &image, uint32_t frameSerialNum,
        const QString &directory = QStringLiteral("outImage"));

private:
    std::atomic_bool m_on { false };
    std::atomic_bool m_png { true };
};
