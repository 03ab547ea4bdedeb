// The picture of a frame stays within bounds whatever its header claims.
#include "datapath/FrameImageBuilder.h"
#include "datapath/PlaybackCorrection.h"

#include <QTest>

#include <vector>

using namespace KtForwardSDK;

// Each data row holds a frame's header fields and the picture size they must lead to; the test
// turns the row into a record and builds the image from it.
class tst_FrameImageBuilder : public QObject
{
    Q_OBJECT
private slots:
    void channelPictureIsBounded_data();
    void channelPictureIsBounded();
};

void tst_FrameImageBuilder::channelPictureIsBounded_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("packets");
    QTest::addColumn<int>("rowsPerPacket");
    QTest::addColumn<QSize>("picture");
    QTest::newRow("ordinary frame") << 32 << 10 << 20 << QSize(32, 200);
    // One channel over a buffer's worth of packets: 66.5 million rows claimed.
    QTest::newRow("one channel, 12000 full packets")
        << 1 << 12000 << int(kMaxPayloadSize) << QSize(1, int(FrameImageBuilder::kMaxChannelRows));
    // The header claims 1000 * 5 = 5000 rows, or 5.12 million values at 1024 channels; the
    // expected height is the value limit divided by the channel count, not the row limit.
    QTest::newRow("many channels, values bounded")
        << 1024 << 1000 << 5 << QSize(1024, int(FrameImageBuilder::kMaxChannelValues / 1024));
}

void tst_FrameImageBuilder::channelPictureIsBounded()
{
    QFETCH(int, channels);
    QFETCH(int, packets);
    QFETCH(int, rowsPerPacket);
    QFETCH(QSize, picture);
    packageInfo record{};
    record.packType = kChannelData;
    record.dataWidth = 0;
    record.numPerRow = uint16_t(channels);
    record.packNumPerFrame = uint16_t(packets);
    record.rowNumPerPack = uint16_t(rowsPerPacket);
    record.brightness = 17;
    // The buffer really holds every value the header claims, so a shortened picture comes from the
    // builder's limits and not from missing data.
    std::vector<uint8_t> data(std::size_t(channels) * packets * rowsPerPacket, 7);
    FrameImageBuilder builder;
    QVERIFY(builder.isValid());
    QImage image;
    const auto outcome = builder.build(record, data.data(), data.size(), PlaybackCorrection{}, image);
    QCOMPARE(outcome, FrameImageBuilder::Outcome::NewImage);
    QCOMPARE(image.size(), picture);
    QCOMPARE(builder.channelRows(), picture.height());
    // The last kept row must carry data: 7 is the fill value, distinct from the brightness 17 in
    // the record.
    QCOMPARE(image.pixelIndex(0, picture.height() - 1), 7);
}

QTEST_APPLESS_MAIN(tst_FrameImageBuilder)
#include "tst_FrameImageBuilder.moc"
