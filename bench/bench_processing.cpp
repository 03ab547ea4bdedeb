// One frame through the processing worker's steps: image forming with
// averaging, colouring, mask and scale fitted to the display, sonar geometry
// (fProcessFrame + fUpdate), and the pixmap the GUI thread makes of it.
#include "datapath/DisplaySettings.h"
#include "datapath/DoaScaleOverlay.h"
#include "datapath/FrameImageBuilder.h"
#include "datapath/ImageOverlay.h"
#include "datapath/SectorOverlayLayer.h"
#include "datapath/SonarPictureComposer.h"
#include "datapath/SonarScreenGeometry.h"
#include "sdk/packageInfo.h"

#include <QGuiApplication>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <vector>

using namespace KtForwardSDK;

namespace {

packageInfo beamHeader(float aperture)
{
    packageInfo h{};
    h.packType = kBeamData;
    h.dataWidth = 1; // 16-bit samples
    h.numPerRow = 512;
    h.dataHeight = 1000;
    h.maxDist = 50;
    h.distReso = 0.05f;
    h.horAngleReso = aperture;
    h.brightness = 17;
    return h;
}

std::vector<uint8_t> beamData()
{
    std::vector<uint8_t> data(512 * 1000 * 2);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 31 + (i >> 9));
    return data;
}

DisplaySettings display()
{
    DisplaySettings s;
    s.targetWidth = 1024;
    s.targetHeight = 768;
    return s;
}

QImage processFrame(FrameImageBuilder &builder, const packageInfo &header,
                    const std::vector<uint8_t> &data, const DisplaySettings &settings)
{
    packageInfo record = header;
    QImage image;
    builder.build(record, data.data(), data.size(), settings.playback, image);
    SonarPictureComposer::colour(image, settings.colorTable);
    QImage picture = SonarPictureComposer::compose(image, record, settings,
                                                   SonarPictureComposer::Display::Main);
    benchmark::DoNotOptimize(SonarScreenGeometry::compute(
        image.size(), settings.targetWidth, settings.targetHeight, settings.margin,
        horizontalAperture(record), record.maxDist, settings.mirrorVertical));
    return picture;
}

void BM_ProcessBeamFrame(benchmark::State &state)
{
    const packageInfo header = beamHeader(float(state.range(0)));
    const std::vector<uint8_t> data = beamData();
    const DisplaySettings settings = display();
    FrameImageBuilder builder;
    for (auto _ : state)
        benchmark::DoNotOptimize(processFrame(builder, header, data, settings));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProcessBeamFrame)->ArgName("aperture")->Arg(120)->Arg(360)->Unit(benchmark::kMillisecond);

// The same with the worker's own path: images from the builder's pool, mask
// and scale from the cached layer (what Processing runs per frame).
void BM_ProcessBeamFrameCachedLayer(benchmark::State &state)
{
    const packageInfo header = beamHeader(float(state.range(0)));
    const std::vector<uint8_t> data = beamData();
    const DisplaySettings settings = display();
    FrameImageBuilder builder;
    SectorOverlayLayer layer;
    for (auto _ : state) {
        packageInfo record = header;
        QImage image;
        builder.setPalette(settings.colorTable);
        builder.build(record, data.data(), data.size(), settings.playback, image);
        SonarPictureComposer::colour(image, settings.colorTable);
        QImage picture;
        layer.compose(image, record, settings, false, picture);
        benchmark::DoNotOptimize(SonarScreenGeometry::compute(
            image.size(), settings.targetWidth, settings.targetHeight, settings.margin,
            horizontalAperture(record), record.maxDist, settings.mirrorVertical));
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProcessBeamFrameCachedLayer)->ArgName("aperture")->Arg(120)->Arg(360)->Unit(benchmark::kMillisecond);

// The scales drawn on every frame of their kind, in the content area of a
// 1024-wide window with the settings panel open: the channel scale of a
// 512-channel frame (numbers spaced so they never touch) and the DOA rulers
// (end labels kept inside their panels).
void BM_ChannelScale(benchmark::State &state)
{
    packageInfo record = beamHeader(120);
    QImage channels(512, 1000, QImage::Format_RGB32);
    channels.fill(Qt::gray);
    ImageOverlay::View view;
    for (auto _ : state) {
        QImage picture = channels;
        ImageOverlay::fDrawHorScale(picture, record, 655, 740, 1, view);
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_ChannelScale)->Unit(benchmark::kMillisecond);

void BM_DoaScale(benchmark::State &state)
{
    QImage waterfall(400, 100, QImage::Format_RGB32);
    waterfall.fill(Qt::black);
    DoaScaleOverlay::Options options;
    options.width = 655;
    options.height = 740;
    options.background = QColor(0, 29, 65);
    options.limits = { 20000, 57000, -90, 90 };
    for (auto _ : state) {
        QImage picture = waterfall;
        DoaScaleOverlay::fDrawDoaScale(picture, packageInfo {}, options);
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_DoaScale)->Unit(benchmark::kMillisecond);

// The GUI thread's share: the finished 1024 x 768 picture becomes a pixmap.
void BM_PictureToPixmap(benchmark::State &state)
{
    FrameImageBuilder builder;
    const QImage picture = processFrame(builder, beamHeader(120), beamData(), display());
    for (auto _ : state)
        benchmark::DoNotOptimize(QPixmap::fromImage(picture));
}
BENCHMARK(BM_PictureToPixmap)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts for the scale labels, pixmaps
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
