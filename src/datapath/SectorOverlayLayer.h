#pragma once

#include "DisplaySettings.h"
#include "ImageOverlay.h"
#include "ImagePool.h"
#include "sdk/packageInfo.h"

#include <QImage>
#include <QRgb>

#include <cstdint>
#include <vector>

// The sector picture of one display, made per frame without redrawing what
// does not change: the mask and the scale are drawn once into a cached layer
// (again only when the frame size, aperture, range, mirroring, target size,
// pixel ratio, margin or scale setting change); each frame then only looks
// its fan pixels up through the palette, mirrored and scaled by precomputed
// row and column maps, into a pooled canvas that already holds the layer.
// Worker thread only; one object per display.
class SectorOverlayLayer {
public:
    // The picture of an indexed sector frame (kinds 0, 2, 3, 4) with mask and
    // scale. False when this frame is not one the layer draws (another kind,
    // another format, an unsupported aperture, a target without a size): the
    // caller then draws it the general way.
    bool compose(const QImage &frame, const KtForwardSDK::packageInfo &record,
        const DisplaySettings &settings, bool projection, QImage &picture);

    int layerBuilds() const { return m_layerBuilds; }
    int canvasAllocations() const { return m_canvases.allocations(); }

private:
    struct Key {
        QSize frame;
        float aperture = 0;
        float range = 0;
        bool mirrorHorizontal = false;
        bool mirrorVertical = false;
        bool scaleOn = false;
        double width = 0, height = 0, ratio = 0, margin = 0;
        bool operator==(const Key &o) const;
    };
    // A stretch of one canvas row where the layer is fully transparent.
    struct Span {
        int y, x0, x1;
    };
    // A canvas pixel where the layer is partly transparent (soft fan edge,
    // lines and labels over the fan): the frame shows through it.
    struct Blend {
        uint32_t canvasIndex;
        int32_t sourceIndex; // into the frame's pixels; -1 outside the frame
        QRgb layer;
    };

    bool rebuild(const Key &key, const KtForwardSDK::packageInfo &record);

    Key m_key;
    bool m_valid = false;
    QImage m_layer;
    std::vector<int> m_sourceRow; // per canvas row: frame row, -1 outside
    std::vector<int> m_sourceColumn;
    std::vector<Span> m_spans;
    std::vector<Blend> m_blends;
    ImagePool m_canvases;
    uint64_t m_generation = 0;
    int m_layerBuilds = 0;
};
