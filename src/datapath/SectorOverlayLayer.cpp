/*
 * Draws a sector frame into a ready-to-show picture by overwriting only the pixels that the cached
 * layer leaves transparent. compose() refuses frames it cannot handle, builds a key of what the
 * layer depends on and calls rebuild() when that key changes. rebuild() draws the layer and sorts
 * its non-opaque pixels into spans, copied straight from the frame, and blends, mixed with the
 * layer. A generation number ties the pooled canvases to the layer they were filled from.
 */
#include "SectorOverlayLayer.h"

#include "ColorPalettes.h"
#include "SonarPictureComposer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace KtForwardSDK;

// Compares exactly, floating-point values included, so the smallest change counts as a new layer.
// A field added to Key must be added here too, or a stale layer would be reused.
bool SectorOverlayLayer::Key::operator==(const Key &o) const
{
    return frame == o.frame && aperture == o.aperture && range == o.range
        && mirrorHorizontal == o.mirrorHorizontal && mirrorVertical == o.mirrorVertical
        && scaleOn == o.scaleOn && width == o.width && height == o.height && ratio == o.ratio
        && margin == o.margin;
}

namespace {

qsizetype frameStride(int width)
{
    // Rounds up to a multiple of 4: a width of 5 gives 8, a width of 8 stays 8.
    return (qsizetype(width) + 3) / 4 * 4;
}

} // namespace

bool SectorOverlayLayer::compose(const QImage &frame, const packageInfo &record,
    const DisplaySettings &settings, bool projection, QImage &picture)
{
    switch (record.packType) {
    case kBeamData:
    case kFanImage:
    case kPngImage:
    case kJpegImage:
        break;
    default:
        return false;
    }
    // The blends keep flat byte offsets computed with frameStride(), so a frame with any other row
    // length would be read at the wrong pixels.
    if (frame.format() != QImage::Format_Indexed8 || frame.isNull()
        || frame.bytesPerLine() != frameStride(frame.width()))
        return false;
    Key key;
    key.frame = frame.size();
    key.aperture = horizontalAperture(record);
    key.range = record.maxDist;
    key.mirrorHorizontal = settings.mirrorHorizontal;
    key.mirrorVertical = settings.mirrorVertical;
    key.scaleOn = settings.scaleOn;
    key.width = projection ? settings.projectionWidth : settings.targetWidth;
    key.height = projection ? settings.projectionHeight : settings.targetHeight;
    key.ratio = projection ? settings.projectionPixelRatio : settings.pixelRatio;
    key.margin = settings.margin;
    // A failed rebuild leaves m_valid false, so the next frame tries again even with an equal key.
    if (!m_valid || !(key == m_key)) {
        m_valid = rebuild(key, record);
        m_key = key;
        // Outdates the stamp of every canvas filled from the previous layer.
        ++m_generation;
    }
    if (!m_valid)
        return false;

    // The picture is opaque: showing it needs no look for transparent pixels.
    ImagePool::Slot *slot = m_canvases.acquire(m_layer.size(), QImage::Format_RGB32);
    if (!slot)
        return false;
    QImage &canvas = slot->image;
    // A canvas keeps the layer between frames; only its fan pixels change.
    if (slot->stamp != m_generation) {
        // One block copy is enough because both images have the same size and 4 bytes per pixel,
        // hence equal row lengths.
        std::memcpy(canvas.bits(), m_layer.constBits(), std::size_t(m_layer.sizeInBytes()));
        canvas.setDevicePixelRatio(key.ratio);
        slot->stamp = m_generation;
    }

    // The palette of the settings, not the frame's: a redraw after a palette
    // change shows the new one.
    QRgb lut[256];
    const QList<QRgb> &table = ColorTable::palette(settings.colorTable);
    // Entries past the end of a short palette become opaque black, so any byte in the frame is a
    // valid index.
    for (int i = 0; i < 256; ++i)
        lut[i] = i < table.size() ? qPremultiply(table[i]) : qRgb(0, 0, 0);
    const uchar *pixels = frame.constBits();
    const qsizetype stride = frame.bytesPerLine();
    uchar *out = canvas.bits();
    const qsizetype outStride = canvas.bytesPerLine();
    const int *column = m_sourceColumn.data();
    // Spans hold only pixels with a valid source row and column, so the maps need no test for -1
    // here.
    for (const Span &span : m_spans) {
        const uchar *row = pixels + m_sourceRow[span.y] * stride;
        QRgb *line = reinterpret_cast<QRgb *>(out + span.y * outStride);
        for (int x = span.x0; x < span.x1; ++x)
            line[x] = lut[row[column[x]]];
    }
    const QRgb background = SonarPictureComposer::background().rgb();
    QRgb *all = reinterpret_cast<QRgb *>(out);
    // Spans and blends together cover every pixel where the layer is not opaque, so nothing of the
    // canvas's previous frame survives.
    for (const Blend &b : m_blends) {
        const QRgb under = b.sourceIndex >= 0 ? lut[pixels[b.sourceIndex]] : background;
        const int keep = 255 - qAlpha(b.layer);
        // The layer's colours count as already multiplied by their alpha, so only the pixel below
        // is weighted; 127 rounds to nearest. With alpha 128, keep is 127: a layer value of 100
        // over 200 gives 100 + 25527 / 255 = 200.
        auto channel = [&](int layer, int below) { return layer + (below * keep + 127) / 255; };
        all[b.canvasIndex] = qRgba(channel(qRed(b.layer), qRed(under)),
            channel(qGreen(b.layer), qGreen(under)), channel(qBlue(b.layer), qBlue(under)), 255);
    }
    picture = canvas;
    return true;
}

bool SectorOverlayLayer::rebuild(const Key &key, const packageInfo &record)
{
    // Counts attempts, so a rebuild that fails below is included.
    ++m_layerBuilds;
    m_spans.clear();
    m_blends.clear();
    ImageOverlay::Fit fit;
    if (!ImageOverlay::fitSector(key.frame, key.width, key.height, key.ratio, key.margin, fit))
        return false;
    ImageOverlay::View view;
    view.margin = key.margin;
    view.mirrorVertical = key.mirrorVertical;
    view.mirrorHorizontal = key.mirrorHorizontal;
    view.scaleOn = key.scaleOn;
    m_layer = ImageOverlay::sectorLayer(
        fit, record, key.ratio, SonarPictureComposer::background(), view);
    if (m_layer.isNull())
        return false;

    // Nearest frame pixel under each canvas pixel's centre, mirrored as the
    // display mirrors (frames come with the apex at the top).
    const int cw = m_layer.width(), ch = m_layer.height();
    const int fw = key.frame.width(), fh = key.frame.height();
    const double sw = fit.scaled.width(), sh = fit.scaled.height();
    m_sourceColumn.assign(std::size_t(cw), -1);
    m_sourceRow.assign(std::size_t(ch), -1);
    for (int x = 0; x < cw; ++x) {
        // With hpad 10, a scaled width of 200 and 100 frame columns, x = 10 gives u = 0.5 and
        // column 0, x = 209 gives 199.5 and column 99, and x = 210 falls outside and keeps -1.
        const double u = x + 0.5 - fit.hpad;
        if (u < 0 || u >= sw)
            continue;
        const int mx = std::min(fw - 1, int(u * fw / sw));
        m_sourceColumn[std::size_t(x)] = key.mirrorHorizontal ? fw - 1 - mx : mx;
    }
    for (int y = 0; y < ch; ++y) {
        const double v = y + 0.5 - fit.vpad;
        if (v < 0 || v >= sh)
            continue;
        const int my = std::min(fh - 1, int(v * fh / sh));
        // Without vertical mirroring the rows are reversed, so the top canvas row shows the last
        // frame row and the apex lies at the bottom.
        m_sourceRow[std::size_t(y)] = key.mirrorVertical ? my : fh - 1 - my;
    }

    for (int y = 0; y < ch; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(m_layer.constScanLine(y));
        int x = 0;
        while (x < cw) {
            const int alpha = qAlpha(line[x]);
            if (alpha == 255) {
                ++x;
                continue;
            }
            const int sourceRow = m_sourceRow[std::size_t(y)];
            const int sourceColumn = m_sourceColumn[std::size_t(x)];
            const bool inFrame = sourceRow >= 0 && sourceColumn >= 0;
            // inFrame settles the row for the whole run; the loop below only has to watch alpha
            // and column.
            if (alpha == 0 && inFrame) {
                const int x0 = x;
                while (x < cw && qAlpha(line[x]) == 0 && m_sourceColumn[std::size_t(x)] >= 0)
                    ++x;
                m_spans.push_back({ y, x0, x });
                continue;
            }
            // Canvas rows are 4 x width bytes; frame rows are padded to 4 bytes.
            m_blends.push_back({ uint32_t(y * cw + x),
                inFrame ? int32_t(sourceRow * frameStride(fw) + sourceColumn) : -1, line[x] });
            ++x;
        }
    }
    return true;
}
