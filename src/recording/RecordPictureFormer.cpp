#include "RecordPictureFormer.h"

#include "datapath/ImageOverlay.h"
#include "datapath/SonarPictureComposer.h"

using namespace KtForwardSDK;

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
    if (m_builder.build(record, data, size, m_settings.playback, formed)
            != FrameImageBuilder::Outcome::NewImage
        || formed.isNull())
        return false;
    SonarPictureComposer::colour(formed, m_settings.colorTable);
    image = formed;
    return true;
}

QImage RecordPictureFormer::videoPicture(const QImage &image, const packageInfo &record)
{
    QImage picture;
    if (!m_layer.compose(image, record, m_settings, false, picture))
        picture = SonarPictureComposer::compose(
            image, record, m_settings, SonarPictureComposer::Display::Main);
    if (picture.isNull())
        return picture;
    ImageOverlay::fDrawFrameInfoText(picture, record);
    return picture;
}
