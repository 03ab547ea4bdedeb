#include "common/LogCapture.h"
#include "common/SonarFrames.h"
#include "core/InformationCenter.h"
#include "datapath/ColorPalettes.h"
#include "datapath/LinkHealth.h"
#include "datapath/PacketRing.h"
#include "datapath/Processing.h"
#include "datapath/SonarScreenGeometry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cmath>
#include <cstddef>
#include <memory>

using KtForwardSDK::packageInfo;
using namespace SonarFrames;

Q_DECLARE_METATYPE(InformationCenter::UserStatus)

namespace {

const QRgb kBackground = qRgb(0x00, 0x1d, 0x41);

// Processing on a real packet ring with a state hub, as the application
// wires it: frames go in through the ring, pictures and records come out
// through the signals.
class Rig
{
public:
    explicit Rig(bool start = true)
        : ring(uint16_t(KtForwardSDK::kPacketSlotSize), uint16_t(KtForwardSDK::kRingSlotCount))
    {
        hub.setShowImageWidth(400);
        hub.setShowImageHeight(300);
        hub.setColorTable(ColorTable::Grey);
        hub.setIsShowSonarScale(false);
        processing = std::make_unique<Processing>(ring, hub);
        processing->setLinkHealth(&health);
        pictures = std::make_unique<QSignalSpy>(processing.get(),
                                                &Processing::sigUpdatePixmap);
        projections = std::make_unique<QSignalSpy>(processing.get(),
                                                   &Processing::sigUpdatescreenProjectionPixmap);
        QObject::connect(processing.get(), &Processing::sig_packageInfo, &receiver,
                         [this](const packageInfo &r) { records << r; });
        QObject::connect(
            processing.get(), &Processing::sigUpdatePixmap, &receiver,
            [this] { picturesOffGuiThread += QThread::currentThread() != qApp->thread(); },
            Qt::DirectConnection);
        // Processing reads the scene's settings once the event loop runs; with
        // nothing shown yet that draws nothing.
        QCoreApplication::processEvents();
        if (start)
            processing->start();
    }
    ~Rig() { processing->stop(); }

    void send(const std::vector<QByteArray> &packets, std::initializer_list<int> only = {})
    {
        for (int k = 0; k < int(packets.size()); ++k) {
            if (only.size() == 0 || std::find(only.begin(), only.end(), k) != only.end())
                ring.push(reinterpret_cast<const uint8_t *>(packets[k].constData()),
                          std::size_t(packets[k].size()));
        }
    }
    void setMixCount(int count)
    {
        emit hub.sigMixImgPixCount(count);
        QCoreApplication::processEvents(); // the slot is queued
    }
    // The n-th picture (from 1), or a null image when it does not come.
    QImage picture(int n)
    {
        if (!QTest::qWaitFor([&] { return pictures->count() >= n; }, 5000))
            return QImage();
        return pictures->at(n - 1).at(0).value<QPixmap>().toImage();
    }
    QImage sendAndWait(const std::vector<QByteArray> &packets)
    {
        const int n = int(pictures->count()) + 1;
        send(packets);
        return picture(n);
    }
    QList<uint32_t> serials() const
    {
        QList<uint32_t> result;
        for (const packageInfo &r : records)
            result << r.frameSerialNum;
        return result;
    }
    bool waitForSerial(uint32_t serial)
    {
        return QTest::qWaitFor(
            [&] { return !records.isEmpty() && records.last().frameSerialNum == serial; }, 5000);
    }
    // Grey level of the picture `forward` metres from the apex along the
    // direction `degrees` to the right of the centre line, placed with the
    // geometry that processing gave the hub.
    int greyAt(const QImage &picture, double forward, double degrees = 0) const
    {
        const double r = forward * hub.screenActualRatio();
        const double a = degrees * M_PI / 180;
        const double x = hub.sonarInScreenOriginX() + r * std::sin(a);
        const double y = hub.sonarInScreenOriginY() + (hub.isMirrorVec() ? 1 : -1) * r * std::cos(a);
        return qRed(picture.pixel(int(x), int(y)));
    }

    PacketRing ring;
    InformationCenter hub;
    LinkHealth health;
    std::unique_ptr<Processing> processing;
    std::unique_ptr<QSignalSpy> pictures;
    std::unique_ptr<QSignalSpy> projections;
    QObject receiver;
    QList<packageInfo> records;
    int picturesOffGuiThread = 0;
};

// Resident memory of this process, in bytes.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : -1;
}

QByteArray greyImageFile(int width, int height, uint8_t value, const char *format)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(qRgb(value, value, value));
    return encoded(image, format);
}

} // namespace

class tst_Processing : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void mixCountTwoAveragesLastTwoFrames();
    void channelFrameIsAStretchedRectangle();
    void apertureGivenAsBeamSpacing_data();
    void apertureGivenAsBeamSpacing();
    void buffersAreTouchedOnlyAsFarAsFramesUseThem();
    void mixCountChangeFromThreeToOne();
    void kindChangeReallocatesMixBuffers();
    void fallingBehindDropsOldFrames();
    void damagedJpeg_data();
    void damagedJpeg();
    void jpegWithLostLastPacketIsDropped();
    void jpegFramesSplicedByBurstLossAreDropped();
    void oversizedImageIsScaledToBuffer_data();
    void oversizedImageIsScaledToBuffer();
    void oversizedFanImageIsRefused();
    void unknownKindKeepsPreviousImage();
    void playbackBrightness_data();
    void playbackBrightness();
    void impossibleGammaIsReported();
    void mirrorFlagsRedrawAtOnce();
    void projectionPixmapOnlyWhenProjecting();
    void startUpPicture();
    void rejectedPacketIsLogged_data();
    void rejectedPacketIsLogged();
    void failedFrameBufferAllocationEndsWorker();
    void screenshots();
};

void tst_Processing::initTestCase()
{
    qRegisterMetaType<packageInfo>("packageInfo");
}

void tst_Processing::mixCountTwoAveragesLastTwoFrames()
{
    Rig rig;
    const QList<std::pair<uint8_t, int>> inOut{{200, 100}, {100, 150}, {50, 75}};
    uint32_t serial = 1;
    for (auto [in, out] : inOut) {
        const QImage picture = rig.sendAndWait(uniformBeamFrame(in, serial++));
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.size(), QSize(400, 300));
        QCOMPARE(rig.greyAt(picture, 6), out);
    }
    QVERIFY(rig.waitForSerial(3));
    // Pixmaps are made and sent in the GUI thread only.
    QCOMPARE(rig.picturesOffGuiThread, 0);
}

void tst_Processing::channelFrameIsAStretchedRectangle()
{
    Rig rig;
    // 64 channels x 100 rows; the left half at 50, shown at twice that by a
    // brightness one step above the neutral 17.
    packageInfo h{};
    h.packType = KtForwardSDK::kChannelData;
    h.numPerRow = 64;
    h.rowNumPerPack = 50;
    h.brightness = 18;
    h.maxDist = 10;
    h.horAngleReso = 120;
    h.frameSerialNum = 1;
    QByteArray data(64 * 100, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i % 64 < 32 ? 50 : 0);
    const QImage picture = rig.sendAndWait(packets(h, data));
    // Stretched over the whole target, and not averaged with an empty frame.
    QCOMPARE(picture.size(), QSize(400, 300));
    QCOMPARE(qRed(picture.pixel(50, 20)), 100);
    QCOMPARE(qRed(picture.pixel(350, 20)), 0);
}

void tst_Processing::apertureGivenAsBeamSpacing_data()
{
    QTest::addColumn<int>("beams");
    QTest::addColumn<float>("aperture");
    QTest::addColumn<float>("spacing");
    QTest::newRow("120-degree sector") << 64 << 120.0f << 1.875f;
    QTest::newRow("full circle") << 128 << 360.0f << 2.8125f;
}

// A head that reports the beam spacing instead of the aperture gets the same
// picture and the same geometry: crop, mask, scale and the full-circle test
// all use beams x spacing.
void tst_Processing::apertureGivenAsBeamSpacing()
{
    QFETCH(int, beams);
    QFETCH(float, aperture);
    QFETCH(float, spacing);
    Rig rig;
    rig.setMixCount(1);
    Beams b;
    b.beams = beams;
    b.aperture = aperture;
    auto value = [](int beam) { return uint8_t(beam * 3); };
    const QImage asAperture = rig.sendAndWait(beamFrame(b, value));
    const double originY = rig.hub.sonarInScreenOriginY();
    const double ratio = rig.hub.screenActualRatio();

    b.aperture = spacing;
    b.serial = 2;
    const QImage asSpacing = rig.sendAndWait(beamFrame(b, value));
    QVERIFY(!asSpacing.isNull());
    QCOMPARE(asSpacing, asAperture);
    QCOMPARE(rig.hub.sonarInScreenOriginY(), originY);
    QCOMPARE(rig.hub.screenActualRatio(), ratio);
    if (aperture == 360)
        QCOMPARE(originY, 150.0);
}

void tst_Processing::buffersAreTouchedOnlyAsFarAsFramesUseThem()
{
#if defined(__SANITIZE_THREAD__)
    QSKIP("ThreadSanitizer's calloc writes every page it hands out");
#endif
    const qint64 before = residentBytes();
    QVERIFY(before > 0);
    Rig rig;
    QVERIFY(!rig.sendAndWait(uniformBeamFrame(100, 1)).isNull());
    packageInfo h{};
    h.packType = KtForwardSDK::kChannelData;
    h.numPerRow = 64;
    h.rowNumPerPack = 50;
    h.brightness = 17;
    h.frameSerialNum = 2;
    QVERIFY(!rig.sendAndWait(packets(h, QByteArray(64 * 100, char(80)))).isNull());
    // Frame data, values, bytes, mix buffers and ring reserve about 1.2 GB;
    // small frames must leave almost all of it untouched.
    const qint64 grown = residentBytes() - before;
    QVERIFY2(grown < 150 * 1024 * 1024, qPrintable(QString::number(grown)));
}

void tst_Processing::mixCountChangeFromThreeToOne()
{
    Rig rig;
    LogCapture log;
    rig.setMixCount(3);
    QCOMPARE(rig.greyAt(rig.sendAndWait(uniformBeamFrame(90, 1)), 6), 30);
    QCOMPARE(rig.greyAt(rig.sendAndWait(uniformBeamFrame(90, 2)), 6), 60);

    rig.setMixCount(1);
    QCOMPARE(rig.greyAt(rig.sendAndWait(uniformBeamFrame(77, 3)), 6), 77);
    QCOMPARE(log.count(QStringLiteral("删除容器数据 2")), 1);
    QCOMPARE(rig.greyAt(rig.sendAndWait(uniformBeamFrame(20, 4)), 6), 20);
}

void tst_Processing::kindChangeReallocatesMixBuffers()
{
    Rig rig;
    LogCapture log;
    QCOMPARE(rig.greyAt(rig.sendAndWait(uniformBeamFrame(200, 1)), 6), 100);
    QCOMPARE(log.count(QStringLiteral("清空容器")), 0);
    log.clear();

    // A fan formed by the head (kind 2): its own buffers, which fade in from zero.
    packageInfo h{};
    h.packType = KtForwardSDK::kFanImage;
    h.numPerRow = 200;
    h.rowNumPerPack = 20;
    h.dataHeight = 100;
    h.maxDist = 10;
    h.horAngleReso = 120;
    h.frameSerialNum = 2;
    const QImage picture = rig.sendAndWait(packets(h, QByteArray(200 * 100, char(200))));
    QCOMPARE(rig.greyAt(picture, 6), 100);
    // Once for the list and once for each of the two fan buffers freed.
    QCOMPARE(log.count(QStringLiteral("清空容器")), 3);
    QCOMPARE(log.count(QStringLiteral("增加容器数据 2")), 1);
    QCOMPARE(rig.greyAt(rig.sendAndWait(packets(h, QByteArray(200 * 100, char(100)))), 6), 150);
}

void tst_Processing::fallingBehindDropsOldFrames()
{
    Rig rig(false);
    // Ten single-packet frames wait in the ring before processing starts.
    Beams b;
    b.samples = 50;
    for (uint32_t serial = 1; serial <= 10; ++serial) {
        b.serial = serial;
        const auto frame = beamFrame(b, [](int) { return uint8_t(100); });
        QCOMPARE(frame.size(), std::size_t(1));
        rig.send(frame);
    }
    rig.processing->start();
    QVERIFY(rig.waitForSerial(10));
    // A frame is shown once no more than three frames wait behind it.
    QCOMPARE(rig.serials(), (QList<uint32_t>{7, 8, 9, 10}));
    QCOMPARE(rig.health.value(LinkHealth::FramesSkipped), uint64_t(6));
    // Skipped for falling behind, not lost: the frames themselves were whole.
    QCOMPARE(rig.health.value(LinkHealth::FramesCompleted), uint64_t(9));
    QCOMPARE(rig.health.value(LinkHealth::PacketsMissing), uint64_t(0));
}

void tst_Processing::damagedJpeg_data()
{
    QTest::addColumn<InformationCenter::UserStatus>("level");
    QTest::addColumn<QList<uint32_t>>("shown");
    QTest::newRow("Lite") << InformationCenter::UserStatus::Lite << QList<uint32_t>{2};
    QTest::newRow("Pro") << InformationCenter::UserStatus::Pro << QList<uint32_t>{2};
    QTest::newRow("Plus") << InformationCenter::UserStatus::Plus << QList<uint32_t>{1, 2};
}

void tst_Processing::damagedJpeg()
{
    QFETCH(InformationCenter::UserStatus, level);
    QFETCH(QList<uint32_t>, shown);
    Rig rig;
    rig.hub.setUserStatus(level);
    LogCapture log;
    const QByteArray jpeg = greyImageFile(64, 48, 150, "JPG");
    QVERIFY(jpeg.size() + 3 <= 1000);

    // Frame 1 loses its middle packet (the image itself is in the first).
    rig.send(compressedFrame(KtForwardSDK::kJpegImage, jpeg, 1, 1000, 3), {0, 2});
    rig.send(compressedFrame(KtForwardSDK::kJpegImage, jpeg, 2, 1000, 3));
    QVERIFY(rig.waitForSerial(2));
    QCOMPARE(rig.serials(), shown);
    QCOMPARE(log.count(QStringLiteral("jpg 数据损坏，丢弃。数据总包数： 3  当前写入的包数： 2")),
             shown.size() == 1 ? 1 : 0);
    // The state hub sees the decoded image's size.
    QCOMPARE(rig.records.last().numPerRow, uint16_t(64));
    QCOMPARE(rig.records.last().dataHeight, uint32_t(48));
}

void tst_Processing::jpegWithLostLastPacketIsDropped()
{
    Rig rig;
    LogCapture log;
    const QByteArray jpeg = greyImageFile(64, 48, 150, "JPG");
    // Frame 1 loses its last packet: frame 2's first packet completes it. That
    // packet belongs to frame 2, which therefore arrives whole.
    rig.send(compressedFrame(KtForwardSDK::kJpegImage, jpeg, 1, 1000, 3), {0, 1});
    rig.send(compressedFrame(KtForwardSDK::kJpegImage, jpeg, 2, 1000, 3));
    rig.send(compressedFrame(KtForwardSDK::kJpegImage, jpeg, 3, 1000, 3));
    QVERIFY(rig.waitForSerial(3));
    QCOMPARE(rig.serials(), (QList<uint32_t>{2, 3}));
    QCOMPARE(log.count(QStringLiteral("jpg 数据损坏，丢弃。数据总包数： 3  当前写入的包数： 2")), 1);
}

void tst_Processing::jpegFramesSplicedByBurstLossAreDropped()
{
    Rig rig;
    LogCapture log;
    const QByteArray jpeg = greyImageFile(64, 48, 150, "JPG");
    // Frame 1 loses its last packet, frame 2 everything before its last: the
    // two remnants together hold three packets, yet neither frame is whole.
    rig.send(compressedFrame(KtForwardSDK::kJpegImage, jpeg, 1, 1000, 3), { 0, 1 });
    rig.send(compressedFrame(KtForwardSDK::kJpegImage, jpeg, 2, 1000, 3), { 2 });
    rig.send(compressedFrame(KtForwardSDK::kJpegImage, jpeg, 3, 1000, 3));
    rig.send(compressedFrame(KtForwardSDK::kJpegImage, jpeg, 4, 1000, 3));
    QVERIFY(rig.waitForSerial(4));
    QCOMPARE(rig.serials(), (QList<uint32_t> { 3, 4 }));
    // The second damaged frame within a second is held back by the log, not by processing.
    QCOMPARE(
        log.count(QStringLiteral("jpg 数据损坏，丢弃。数据总包数： 3  当前写入的包数： 2")), 1);
    QCOMPARE(rig.health.value(LinkHealth::FramesIncomplete), uint64_t(2));
    QCOMPARE(rig.health.value(LinkHealth::PacketsMissing), uint64_t(3));
}

void tst_Processing::oversizedImageIsScaledToBuffer_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("PNG") << int(KtForwardSDK::kPngImage) << QByteArray("PNG");
    QTest::newRow("JPEG") << int(KtForwardSDK::kJpegImage) << QByteArray("JPG");
}

void tst_Processing::oversizedImageIsScaledToBuffer()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, format);
    Rig rig;
    LogCapture log;
    // 1,600,000 pixels for a buffer of 1,280,000.
    const QByteArray file = greyImageFile(1600, 1000, 180, format.constData());
    const int packetCount = int(file.size() + 3) / 5000 + 1;
    const QImage picture
        = rig.sendAndWait(compressedFrame(uint8_t(kind), file, 1, 5000, packetCount));
    QVERIFY(!picture.isNull());
    QVERIFY(rig.waitForSerial(1));
    const packageInfo &r = rig.records.last();
    QVERIFY(uint64_t(r.numPerRow) * r.dataHeight <= 1280000);
    QVERIFY(uint64_t(r.numPerRow) * r.dataHeight > 1270000);
    QVERIFY(std::abs(double(r.numPerRow) / r.dataHeight - 1.6) < 0.01);
    QCOMPARE(log.countStartingWith(QStringLiteral("解码后的图像超出图像缓冲区，缩小为：")), 1);
    // Averaged with an empty buffer: half the grey.
    QCOMPARE(rig.greyAt(picture, 6), 90);
}

void tst_Processing::oversizedFanImageIsRefused()
{
    Rig rig;
    LogCapture log;
    packageInfo h{};
    h.packType = KtForwardSDK::kFanImage;
    h.numPerRow = 2000;
    h.rowNumPerPack = 2;
    h.dataHeight = 641; // 1,282,000 samples
    h.maxDist = 10;
    h.horAngleReso = 120;
    h.frameSerialNum = 1;
    rig.send(packets(h, QByteArray(2000 * 642, char(50))));
    rig.send(uniformBeamFrame(200, 2));
    QVERIFY(rig.waitForSerial(2));
    QCOMPARE(rig.serials(), QList<uint32_t>{2});
    QCOMPARE(log.count(QStringLiteral("图像数据超出图像缓冲区，丢弃： 2000 641")), 1);
}

void tst_Processing::unknownKindKeepsPreviousImage()
{
    Rig rig;
    rig.setMixCount(1);
    const QImage first = rig.sendAndWait(uniformBeamFrame(200, 1));
    QCOMPARE(rig.greyAt(first, 6), 200);

    LogCapture log;
    const QImage second = rig.sendAndWait(streamFrame(7, QByteArray(1000, char(9)), 2, 1000));
    QVERIFY(!second.isNull());
    QCOMPARE(log.count(QStringLiteral("未出来该类型的图像数据，不进行任何处理 Processing::fUpdate")),
             1);
    QVERIFY(rig.waitForSerial(2));
    QCOMPARE(rig.records.last().packType, uint8_t(7));
    // The previous frame's image, mirrored for display but neither masked nor
    // fitted: 486 rows of the 120-degree fan, the apex at the bottom.
    const int chord = int(std::sqrt(2 * 486.4f * 486.4f * (1 - std::cos(float(2 * M_PI / 3)))));
    QCOMPARE(second.size(), QSize(chord, 486));
    QCOMPARE(qRed(second.pixel(chord / 2, 485 - 243)), 200);
    QCOMPARE(second.pixel(0, 0), qRgb(0, 0, 0));
}

void tst_Processing::playbackBrightness_data()
{
    QTest::addColumn<bool>("reading");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    QTest::newRow("live frames unchanged") << false << 2 << 100 << 100;
    QTest::newRow("playback doubled") << true << 2 << 100 << 200;
    QTest::newRow("playback limited to 255") << true << 2 << 200 << 255;
    QTest::newRow("playback halved") << true << -2 << 100 << 50;
    QTest::newRow("playback offset 0") << true << 0 << 100 << 100;
}

void tst_Processing::playbackBrightness()
{
    QFETCH(bool, reading);
    QFETCH(int, offset);
    QFETCH(int, in);
    QFETCH(int, out);
    Rig rig;
    rig.setMixCount(1);
    rig.hub.setIsReadingFile(reading);
    emit rig.hub.sigBrightnessOffset(offset);
    QCOMPARE(rig.greyAt(rig.sendAndWait(uniformBeamFrame(uint8_t(in), 1)), 6), out);
}

void tst_Processing::impossibleGammaIsReported()
{
    Rig rig;
    rig.setMixCount(1);
    rig.hub.setIsReadingFile(true);
    emit rig.hub.sigGammaOffset(QStringLiteral("-5"));
    LogCapture log;
    const QImage picture = rig.sendAndWait(uniformBeamFrame(100, 1));
    // The recorded gamma of 0 counts as 1; 1 - 5 is no gamma: 0.01 is used.
    QCOMPARE(log.count(QStringLiteral("伽马值错误，伽马值小于等于0： -4")), 1);
    QCOMPARE(rig.greyAt(picture, 6), int(std::ceil(std::pow(100 / 255.0, 0.01) * 255)));

    // Text that is no number is an offset of 0: the recording's own gamma.
    emit rig.hub.sigGammaOffset(QStringLiteral("abc"));
    QCOMPARE(rig.greyAt(rig.sendAndWait(uniformBeamFrame(100, 2)), 6), 100);
}

void tst_Processing::mirrorFlagsRedrawAtOnce()
{
    Rig rig;
    rig.setMixCount(1);
    // The left half of the beams is bright.
    const QImage plain
        = rig.sendAndWait(beamFrame(Beams{}, [](int beam) { return uint8_t(beam < 32 ? 200 : 0); }));
    QCOMPARE(rig.greyAt(plain, 6, -30), 200);
    QCOMPARE(rig.greyAt(plain, 6, 30), 0);
    // The 842 x 486 fan image fitted to the 400-unit width less the margins.
    const double fitted = (400 - 2 * 0.08 * 400) / 842 * 486;
    QCOMPARE(rig.hub.sonarInScreenOriginY(), (300 - fitted) / 2 + fitted);

    const int pictures = int(rig.pictures->count());
    rig.hub.setIsMirrorHor(true);
    const QImage mirrored = rig.picture(pictures + 1);
    QCOMPARE(rig.greyAt(mirrored, 6, -30), 0);
    QCOMPARE(rig.greyAt(mirrored, 6, 30), 200);

    rig.hub.setIsMirrorVec(true);
    const QImage flipped = rig.picture(pictures + 2);
    QCOMPARE(rig.hub.sonarInScreenOriginY(), (300 - fitted) / 2);
    QCOMPARE(rig.greyAt(flipped, 6, -30), 0);
    QCOMPARE(rig.greyAt(flipped, 6, 30), 200);
    // No frame was sent for either redraw.
    QCOMPARE(rig.records.size(), 3);
    QCOMPARE(rig.records.last().frameSerialNum, uint32_t(1));
}

void tst_Processing::projectionPixmapOnlyWhenProjecting()
{
    Rig rig;
    QVERIFY(!rig.sendAndWait(uniformBeamFrame(100, 1)).isNull());
    QCoreApplication::processEvents();
    QCOMPARE(rig.projections->count(), 0);

    rig.hub.setScreenProjectionWidth(200);
    rig.hub.setScreenProjectionHeight(150);
    rig.hub.setIsScreenProjection(true);
    QVERIFY(!rig.sendAndWait(uniformBeamFrame(100, 2)).isNull());
    QCOMPARE(rig.projections->count(), 1);
    QCOMPARE(rig.projections->at(0).at(0).value<QPixmap>().size(), QSize(200, 150));
}

void tst_Processing::startUpPicture()
{
    Rig rig;
    rig.hub.setIsShowSonarScale(true);
    emit rig.processing->sigShowInitImg();
    const QImage picture = rig.picture(1);
    QCOMPARE(picture.size(), QSize(400, 300));
    QCOMPARE(picture.pixel(2, 2), kBackground);
    QVERIFY(rig.waitForSerial(0));
    QCOMPARE(rig.records.last().maxDist, 90.0f);
    QCOMPARE(rig.records.last().horAngleReso, 60.0f);
    QCOMPARE(rig.records.last().packType, uint8_t(0));
    // The empty sector: its centre bearing line is drawn over the background.
    const int x = int(rig.hub.sonarInScreenOriginX());
    int drawn = 0;
    for (int y = 40; y < 260; ++y)
        drawn += picture.pixel(x, y) != kBackground || picture.pixel(x - 1, y) != kBackground;
    QVERIFY(drawn > 200);
}

void tst_Processing::rejectedPacketIsLogged_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("header"); // the header bytes put there
    QTest::newRow("no such sample code") << int(offsetof(packageInfo, dataWidth))
                                         << QByteArray(1, char(5));
    // 65535 packets of 3200 bytes: 210 MB, three times the frame buffer.
    QTest::newRow("frame larger than the buffer")
        << int(offsetof(packageInfo, packNumPerFrame)) << QByteArray(2, char(0xff));
}

void tst_Processing::rejectedPacketIsLogged()
{
    QFETCH(int, offset);
    QFETCH(QByteArray, header);
    Rig rig;
    LogCapture log;
    auto bad = uniformBeamFrame(100, 1);
    bad[0].replace(offset, header.size(), header);
    // A noisy link repeats the fault: the log gets one line, the counter all.
    for (int i = 0; i < 200; ++i)
        rig.send(bad, { 0 });
    rig.send(uniformBeamFrame(100, 2));
    QVERIFY(rig.waitForSerial(2));
    QCOMPARE(
        log.countStartingWith(QStringLiteral("数据位宽错误，什么也不做，正常情况不会进入这个判断")),
        1);
    QCOMPARE(rig.health.value(LinkHealth::RefusedBadHeader), uint64_t(200));
}

void tst_Processing::failedFrameBufferAllocationEndsWorker()
{
    PacketRing ring(uint16_t(KtForwardSDK::kPacketSlotSize), 64);
    InformationCenter hub;
    LogCapture log;
    // No allocator hands out this much.
    Processing processing(ring, hub, nullptr, std::size_t(1) << 62);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("帧缓冲区.*分配失败")));
    const auto frame = uniformBeamFrame(100, 1);
    for (const QByteArray &packet : frame)
        ring.push(
            reinterpret_cast<const uint8_t *>(packet.constData()), std::size_t(packet.size()));
    processing.start();
    QTRY_VERIFY_WITH_TIMEOUT(!processing.isRunning(), 2000);
    // The worker took nothing from the ring and can be stopped as usual.
    QCOMPARE(ring.unreadCount(), int(frame.size()));
    processing.stop();
}

void tst_Processing::screenshots()
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    {
        Rig rig;
        rig.setMixCount(1);
        QVERIFY(!rig.sendAndWait(uniformBeamFrame(200, 1)).isNull());

        const QDir shots(dir.filePath(QStringLiteral("VTShot")));
        auto files = [&] { return shots.entryList(QDir::Files, QDir::Name); };
        QSignalSpy tips(&rig.hub, &InformationCenter::sigTipsCMD);
        emit rig.hub.sigScreenShotOnlySonar();
        QVERIFY(QTest::qWaitFor([&] { return files().size() == 1; }, 5000));
        QTest::qWait(5); // a later millisecond, a second file
        emit rig.hub.sigScreenShotGrid();
        QVERIFY(QTest::qWaitFor([&] { return files().size() == 2; }, 5000));
        // Each saved picture is reported with its full path.
        QVERIFY(QTest::qWaitFor([&] { return tips.size() == 2; }, 5000));
        for (int i = 0; i < 2; ++i)
            QCOMPARE(tips.at(i).at(0).toString(),
                QStringLiteral("截图已保存：")
                    + QFileInfo(shots.filePath(files().at(i))).absoluteFilePath());

        const QRegularExpression name(QStringLiteral(
            R"(^VTShot_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d-\d{3}_UTC([+-]\d+(:\d\d)?)?\.PNG$)"));
        for (const QString &file : files())
            QVERIFY2(name.match(file).hasMatch(), qPrintable(file));

        // The frame alone, as the display mirrors it: apex at the bottom, no mask.
        const QImage only(shots.filePath(files().at(0)));
        const int chord = int(std::sqrt(2 * 486.4f * 486.4f * (1 - std::cos(float(2 * M_PI / 3)))));
        QCOMPARE(only.size(), QSize(chord, 486));
        QCOMPARE(qRed(only.pixel(chord / 2, 485 - 243)), 200);
        QCOMPARE(qRed(only.pixel(chord / 2, 5)), 0);
        QCOMPARE(only.pixel(0, 0), qRgb(0, 0, 0));

        // With the grid: masked with the background, fitted into its own size.
        const QImage grid(shots.filePath(files().at(1)));
        QVERIFY(std::abs(grid.width() - only.width()) <= 1);
        QVERIFY(std::abs(grid.height() - only.height()) <= 1);
        QCOMPARE(grid.pixel(0, 0), kBackground);
        const auto g = SonarScreenGeometry::compute(only.size(), grid.width(), grid.height(), 0.08,
                                                    120, 10, false);
        QVERIFY(g);
        QCOMPARE(qRed(grid.pixel(int(g->originX), int(g->originY - 5 * g->actualRatio))), 200);
    }
    QDir::setCurrent(previous);
}

QTEST_MAIN(tst_Processing)
#include "tst_Processing.moc"
