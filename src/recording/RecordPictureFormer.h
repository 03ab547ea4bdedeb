#pragma once

#include "datapath/DisplaySettings.h"
#include "datapath/DoaWaterfall.h"
#include "datapath/FrameImageBuilder.h"
#include "datapath/SectorOverlayLayer.h"
#include "sdk/packageInfo.h"

#include <QImage>

// Forms the pictures of recorded frames with the display's own steps (image
// forming, colouring, mask and scale, frame text), for exports. It keeps its
// own builder and overlay cache, so an export shares no state with the live
// display and leaves nothing behind in it.
class RecordPictureFormer {
public:
    static constexpr int kVideoWidth = 1024;
    static constexpr int kVideoHeight = 768;

    // settings: palette and mirroring as the user chose; the target size is set here.
    explicit RecordPictureFormer(const DisplaySettings &settings = {});

    // The frame's coloured image (unmirrored, without overlays) into image:
    // false when the frame has no picture of its own (dropped, or a kind that
    // is not drawn). For DOA frames it is the waterfall of the frames so far.
    bool colouredImage(
        KtForwardSDK::packageInfo &record, const uint8_t *data, std::size_t size, QImage &image);
    // The coloured image at 1024 x 768 with its kind's overlays and the frame text.
    QImage videoPicture(const QImage &image, const KtForwardSDK::packageInfo &record);

private:
    DisplaySettings m_settings;
    FrameImageBuilder m_builder;
    SectorOverlayLayer m_layer;
    DoaWaterfall m_doa;
};
