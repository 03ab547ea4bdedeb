#include "RecordPictureFormer.h"

#include "datapath/DoaScaleOverlay.h"
#include "datapath/ImageOverlay.h"
#include "datapath/SonarPictureComposer.h"

using namespace KtForwardSDK;

namespace {
// The strength scales the live display starts with; a record carries none of its own.
constexpr float kDoaMultiplier = 0.001f;
} // namespace

RecordPictureFormer::RecordPictureFormer(const DisplaySettings &settings)
    : m_settings(settings)
{
    m_settings.targetWidth = kVideoWidth;
    m_settings.targetHeight = kVideoHeight;
    m_settings.pixelRatio = 1.0;
    m_settings.screenProjection = false;
    m_builder.setPalette(m_settings.colorTable);
}

bool RecordPictureFormer::colouredImage(
    packageInfo &record, const uint8_t *data, std::size_t size, QImage &image)
{
    // Kinds past the DOA data have no picture; the builder would keep the last one.
    if (record.packType > kDoaData)
        return false;
    QImage formed;
    // Also for DOA frames, which it does not draw: a change of kind restarts the averaging.
    const FrameImageBuilder::Outcome outcome
        = m_builder.build(record, data, size, m_settings.playback, formed);
    if (outcome == FrameImageBuilder::Outcome::Dropped)
        return false;
    if (record.packType == kDoaData) {
        m_doa.addFrame(data, size, record.numPerRow, kDoaMultiplier, kDoaMultiplier);
        formed = m_doa.image();
        if (formed.isNull())
            return false;
    } else {
        // Channel frames end the waterfall, as on the live display.
        if (record.packType == kChannelData)
            m_doa.clear();
        if (outcome != FrameImageBuilder::Outcome::NewImage || formed.isNull())
            return false;
    }
    SonarPictureComposer::colour(formed, m_settings.colorTable);
    image = formed;
    return true;
}

QImage RecordPictureFormer::videoPicture(const QImage &image, const packageInfo &record)
{
    QImage picture;
    if (record.packType == kDoaData) {
        picture = SonarPictureComposer::mirroredForDisplay(image, m_settings);
        DoaScaleOverlay::Options options;
        options.width = kVideoWidth;
        options.height = kVideoHeight;
        options.background = SonarPictureComposer::background();
        options.videoExport = true;
        // The display's flips made again: the newest row is back at the top.
        options.mirrorHorizontal = m_settings.mirrorHorizontal;
        options.mirrorVertical = !m_settings.mirrorVertical;
        options.limits = m_doa.limits();
        if (!DoaScaleOverlay::fDrawDoaScale(picture, record, options))
            return {};
    } else if (!m_layer.compose(image, record, m_settings, false, picture))
        picture = SonarPictureComposer::compose(
            image, record, m_settings, SonarPictureComposer::Display::Main);
    if (picture.isNull())
        return picture;
    ImageOverlay::fDrawFrameInfoText(picture, record);
    return picture;
}
