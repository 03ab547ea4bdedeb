/*
 * Sends synthetic DOA, channel and compressed-image frames through a PacketRing to a running
 * Processing worker and checks the pixels, hub properties and signals that come out. Each test
 * builds its own Rig, puts its settings into the hub, and then calls start(), which creates the
 * worker and attaches the spies. Frame builders turn plain numbers into packets; sendAndWait()
 * pushes one frame and blocks until the next picture arrives, so frames are handled one at a time.
 * The checks then run on that picture, or on hub values and signals that may arrive a little later
 * and are therefore polled.
 */
#include "common/QueuedSignalSpy.h"
#include "common/SonarFrames.h"
#include "core/InformationCenter.h"
#include "datapath/ColorPalettes.h"
#include "datapath/PacketRing.h"
#include "datapath/Processing.h"
#include "sdk/ObstacleTargetRecord.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

using KtForwardSDK::packageInfo;
using namespace SonarFrames;

namespace {

const QRgb kBackground = qRgb(0x00, 0x1d, 0x41);

// Processing on a real packet ring with a state hub: the analyses of DOA,
// channel and compressed-image frames seen from the hub and the signals.
class Rig {
public:
    // Only prepares the hub. Processing does not exist until start(), so a test can still change
    // hub settings or attach its own spies to the hub in between.
    explicit Rig(double width = 400, double height = 300)
        : ring(uint16_t(KtForwardSDK::kPacketSlotSize), uint16_t(KtForwardSDK::kRingSlotCount))
    {
        hub.setShowImageWidth(width);
        hub.setShowImageHeight(height);
        hub.setColorTable(ColorTable::Grey);
        hub.setIsShowSonarScale(false);
    }
    // Must run before sendAndWait(), which uses the spies made here. They are attached before the
    // worker starts, so the first picture cannot slip past them.
    void start()
    {
        processing = std::make_unique<Processing>(ring, hub);
        // The worker emits: the spies take the calls in the test's thread.
        pictures = std::make_unique<QueuedSignalSpy>(
            processing.get(), &Processing::sigUpdatePixmap);
        charts = std::make_unique<QueuedSignalSpy>(
            processing.get(), &Processing::sigUpdateDemodulatingChart);
        // Lets work queued to this thread while Processing was built run before the worker can
        // take a frame.
        QCoreApplication::processEvents();
        processing->start();
    }
    ~Rig()
    {
        // A Rig that was never started has no worker to stop. Otherwise the worker has to end
        // here, while the ring and the hub it works on still exist.
        if (processing)
            processing->stop();
    }
    // Relies on one picture per frame sent. Returns a null image when none comes within five
    // seconds, so callers check isNull() before reading pixels.
    QImage sendAndWait(const std::vector<QByteArray> &packets)
    {
        // Counted before the push, because the worker may answer while later packets are still
        // being pushed.
        const int n = int(pictures->count()) + 1;
        for (const QByteArray &p : packets)
            ring.push(reinterpret_cast<const uint8_t *>(p.constData()), std::size_t(p.size()));
        if (!QTest::qWaitFor([&] { return pictures->count() >= n; }, 5000))
            return QImage();
        // Changes posted to the hub before the picture have run by now.
        QCoreApplication::processEvents();
        return pictures->at(n - 1).at(0).value<QPixmap>().toImage();
    }
    // Grey level `forward` metres from the apex, `degrees` right of the centre line.
    int greyAt(const QImage &picture, double forward, double degrees) const
    {
        const double r = forward * hub.screenActualRatio();
        const double a = degrees * M_PI / 180;
        const double x = hub.sonarInScreenOriginX() + r * std::sin(a);
        // Screen y grows downwards and the apex is at the bottom, so going forward means
        // subtracting. This holds only while the hub's vertical mirroring is off.
        const double y = hub.sonarInScreenOriginY() - r * std::cos(a);
        // The background's red part is 0, the same as a black sample. The value -1 keeps "outside
        // the fan" apart from "inside the fan, but dark".
        return picture.pixel(int(x), int(y)) == kBackground ? -1
                                                            : qRed(picture.pixel(int(x), int(y)));
    }

    // Members are destroyed in reverse order: the spies first, then Processing, then the hub and
    // the ring it holds references to. Keep ring and hub above processing.
    PacketRing ring;
    InformationCenter hub;
    std::unique_ptr<Processing> processing;
    std::unique_ptr<QueuedSignalSpy> pictures;
    std::unique_ptr<QueuedSignalSpy> charts;
};

// A DOA frame of N bins: frequencies, frequency strengths, angles, angle strengths.
struct DoaBins {
    // All four lists need the same length: doaFrame() takes the bin count from frequency alone and
    // copies that many values out of each.
    QList<float> frequency, frequencyStrength, angle, angleStrength;
};

std::vector<QByteArray> doaFrame(const DoaBins &bins, uint32_t serial)
{
    const int n = int(bins.frequency.size());
    // Four arrays of N four-byte floats. With N = 2 that is 32 bytes, the arrays starting at bytes
    // 0, 8, 16 and 24.
    QByteArray data(16 * n, '\0');
    const QList<float> *arrays[]
        = { &bins.frequency, &bins.frequencyStrength, &bins.angle, &bins.angleStrength };
    for (int a = 0; a < 4; ++a)
        std::memcpy(data.data() + 4 * n * a, arrays[a]->constData(), std::size_t(4 * n));
    packageInfo h {};
    h.packType = KtForwardSDK::kDoaData;
    h.numPerRow = uint16_t(n);
    h.rowNumPerPack = 16; // 16 N one-byte samples: the four arrays in one packet
    h.frameSerialNum = serial;
    h.maxDist = 10;
    h.brightness = 17;
    return packets(h, data);
}

// A channel frame (kind 1) of 8-bit samples, 50 rows a packet.
std::vector<QByteArray> channelFrame(int rows, int channels, float aperture, uint32_t serial,
    const std::function<uint8_t(int row, int channel)> &value)
{
    // The fields not set stay zero, so dataWidth is sample code 0, one byte a sample. The callers
    // use 50, 100, 150 or 400 rows, which fill whole packets of 50.
    packageInfo h {};
    h.packType = KtForwardSDK::kChannelData;
    h.numPerRow = uint16_t(channels);
    h.rowNumPerPack = 50;
    h.brightness = 17;
    h.maxDist = 10;
    h.horAngleReso = aperture;
    h.frameSerialNum = serial;
    QByteArray data(rows * channels, '\0');
    // Row by row: sample (r, c) lies at r * channels + c, so with 64 channels row 2, channel 3 is
    // byte 131.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < channels; ++c)
            data[r * channels + c] = char(value(r, c));
    return packets(h, data);
}

// Grey level in the middle of waterfall cell (row, column) of a picture
// drawn at a size where each cell covers many pixels: the left panel holds
// columns 0..N-1, the right panel N..2N-1, 24 pixels apart.
int waterfallCell(const QImage &picture, int row, int column, int binCount)
{
    // The side margin and the gap between the panels, in pixels. These figures and the rounding
    // below must match the drawing code, or the wrong cell is read.
    const double l = 16, g = 24;
    const double v = 1.7 * 0.08 * picture.height();
    // For a picture 400 wide, 400 - 32 - 24 leaves 344 pixels for both panels. With two bins a
    // side that is 86 a cell: column 0 is read at x = 59, column 3 at 317 + 24 = 341.
    const double panels = int(picture.width() - 2 * l - g);
    // The waterfall has 100 rows. At height 1300 the margin v is 176.8, which leaves 946 whole
    // pixels, or 9.46 a row, and puts the middle of row 0 at y = 181.
    const double rowHeight = int(picture.height() - 2 * v) / 100.0;
    const double cellWidth = panels / (2 * binCount);
    double x = l + (column + 0.5) * cellWidth;
    if (column >= binCount)
        x += g;
    const double y = v + (row + 0.5) * rowHeight;
    return qRed(picture.pixel(int(x), int(y)));
}

} // namespace

class tst_ProcessingAnalysis : public QObject {
    Q_OBJECT
private slots:
    // The chart curves travel as QList<QPointF>; the type is registered before any test so that
    // the spy can keep them as QVariant values.
    void initTestCase() { qRegisterMetaType<QList<QPointF>>(); }
    void doaFramesStackNewestFirst_data();
    void doaFramesStackNewestFirst();
    void doaStrengthIsClamped_data();
    void doaStrengthIsClamped();
    void doaLimitsAreTheFramesExtremes_data();
    void doaLimitsAreTheFramesExtremes();
    void strongestChannel_data();
    void strongestChannel();
    void fanResampling_data();
    void fanResampling();
    void obstacleTargets_data();
    void obstacleTargets();
    void chartCurves_data();
    void chartCurves();
};

// The newest frame is in row 0 and older ones move down, so with three frames the expected row is
// 2 - brightFrame.
void tst_ProcessingAnalysis::doaFramesStackNewestFirst_data()
{
    // Three frames, one of them bright: its row is the brightest on screen.
    QTest::addColumn<int>("brightFrame"); // 0: the first sent
    QTest::addColumn<int>("expectedRow");
    QTest::newRow("first frame in row 2") << 0 << 2;
    QTest::newRow("second frame in row 1") << 1 << 1;
    QTest::newRow("third frame in row 0") << 2 << 0;
}

void tst_ProcessingAnalysis::doaFramesStackNewestFirst()
{
    QFETCH(int, brightFrame);
    QFETCH(int, expectedRow);
    Rig rig(400, 1300); // about 9.5 pixels a waterfall row
    rig.start();
    QImage picture;
    for (int f = 0; f < 3; ++f) {
        const float strength = f == brightFrame ? 250000 : 0; // 250 at the multiplier 0.001
        DoaBins bins;
        bins.frequency = { 1000, 2000 };
        bins.angle = { -10, 10 };
        bins.frequencyStrength = { strength, strength };
        bins.angleStrength = { strength, strength };
        picture = rig.sendAndWait(doaFrame(bins, uint32_t(f + 1)));
        QVERIFY(!picture.isNull());
    }
    QVERIFY(rig.hub.isDoaData());
    // With two bins, columns 0 and 1 are in the left panel and 2 and 3 in the right one: this
    // reads the outermost column of each.
    for (int column : { 0, 3 }) {
        // Starting at -1 lets row 0 be taken even when it is black. The strict comparison below
        // keeps the upper row when two are equal.
        int brightest = -1;
        int level = -1;
        for (int row = 0; row < 8; ++row) {
            const int value = waterfallCell(picture, row, column, 2);
            if (value > level) {
                level = value;
                brightest = row;
            }
        }
        QCOMPARE(brightest, expectedRow);
        // The bright row is 250 before smoothing. The lower bound allows for blending with its
        // dark neighbours, yet rules out a picture that is dark throughout.
        QVERIFY(level > 150);
        // Rows no frame reached stay empty.
        QCOMPARE(waterfallCell(picture, 20, column, 2), 0);
    }
}

// In C++, converting 1e30, infinity or NaN to an integer type is undefined, so the limits have to
// be applied while the strength is still a float. NaN also fails every ordered comparison, which
// is why it has a row of its own.
void tst_ProcessingAnalysis::doaStrengthIsClamped_data()
{
    QTest::addColumn<float>("strength"); // as sent; the multiplier is 0.001
    QTest::addColumn<int>("shown");
    QTest::newRow("300 shows 255") << 300000.0f << 255;
    QTest::newRow("1e30 shows 255") << 1e30f << 255;
    QTest::newRow("infinity shows 255") << std::numeric_limits<float>::infinity() << 255;
    QTest::newRow("negative shows 0") << -50000.0f << 0;
    QTest::newRow("NaN shows 0") << std::numeric_limits<float>::quiet_NaN() << 0;
    QTest::newRow("in range is truncated") << 99900.0f << 99;
}

void tst_ProcessingAnalysis::doaStrengthIsClamped()
{
    QFETCH(float, strength);
    QFETCH(int, shown);
    Rig rig(400, 1300);
    rig.start();
    // Ten frames of 150 below ten of the strength: whole bands of one value,
    // so the picture's smoothing cannot blur the rows read.
    QImage picture;
    for (int f = 0; f < 20; ++f) {
        const float s = f < 10 ? 150000 : strength;
        DoaBins bins;
        bins.frequency = { 1000, 2000 };
        bins.angle = { -10, 10 };
        bins.frequencyStrength = { s, s };
        bins.angleStrength = { s, s };
        picture = rig.sendAndWait(doaFrame(bins, uint32_t(f + 1)));
        QVERIFY(!picture.isNull());
    }
    for (int column = 0; column < 4; ++column) {
        // The newest frame is on top, so row r shows frame 19 - r: row 4 is frame 15, from the
        // band under test, and row 15 is frame 4, from the band of 150. Both lie well inside their
        // bands. The second check shows that extreme values leave older rows alone.
        QVERIFY(std::abs(waterfallCell(picture, 4, column, 2) - shown) <= 1);
        QVERIFY(std::abs(waterfallCell(picture, 15, column, 2) - 150) <= 1);
    }
}

void tst_ProcessingAnalysis::doaLimitsAreTheFramesExtremes_data()
{
    QTest::addColumn<QList<float>>("frequencies");
    QTest::addColumn<QList<float>>("angles");
    QTest::addColumn<QList<float>>("expected"); // min and max frequency, min and max angle
    QTest::newRow("ascending") << QList<float> { 1000, 2000, 3000 } << QList<float> { -30, 0, 30 }
                               << QList<float> { 1000, 3000, -30, 30 };
    // Both extremes sit away from the ends of the lists. Taking the first and last bins would give
    // 5000 and 7000 instead of 800 and 90000.
    QTest::newRow("extremes inside")
        << QList<float> { 5000, 800, 90000, 7000 } << QList<float> { 12.5f, 80, -75.25f, 0 }
        << QList<float> { 800, 90000, -75.25f, 80 };
    // With a single bin, minimum and maximum coincide, for the frequency and for the angle.
    QTest::newRow("one bin") << QList<float> { 42000 } << QList<float> { -3 }
                             << QList<float> { 42000, 42000, -3, -3 };
}

void tst_ProcessingAnalysis::doaLimitsAreTheFramesExtremes()
{
    QFETCH(QList<float>, frequencies);
    QFETCH(QList<float>, angles);
    QFETCH(QList<float>, expected);
    Rig rig;
    rig.start();
    DoaBins bins;
    bins.frequency = frequencies;
    bins.angle = angles;
    bins.frequencyStrength = QList<float>(frequencies.size(), 1000);
    bins.angleStrength = bins.frequencyStrength;
    QVERIFY(!rig.sendAndWait(doaFrame(bins, 1)).isNull());
    // Can be read without polling: sendAndWait() has already run the hub changes posted ahead of
    // the picture.
    QCOMPARE(rig.hub.doaMinFre(), expected[0]);
    QCOMPARE(rig.hub.doaMaxFre(), expected[1]);
    QCOMPARE(rig.hub.doaMinAngle(), expected[2]);
    QCOMPARE(rig.hub.doaMaxAngle(), expected[3]);
}

// The sums cover at most 100 rows: rows 0-99 of 150, rows 200-299 of 400, and all of a 50-row
// frame.
void tst_ProcessingAnalysis::strongestChannel_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("brightChannel");
    QTest::addColumn<int>("brightFrom");
    QTest::addColumn<int>("brightTo");
    QTest::addColumn<int>("expected");
    QTest::newRow("150 rows, channel 10 over rows 0-99") << 150 << 10 << 0 << 100 << 10;
    // Inside the summed rows every channel is 20, so all sums are 100 * 20 = 2000. Among equals
    // the first channel wins, hence 0.
    QTest::newRow("150 rows, bright below row 100 unseen") << 150 << 10 << 100 << 150 << 0;
    QTest::newRow("400 rows start at row 200") << 400 << 33 << 200 << 300 << 33;
    QTest::newRow("400 rows, bright above row 200 unseen") << 400 << 33 << 0 << 200 << 0;
    QTest::newRow("50 rows sum only the frame") << 50 << 63 << 0 << 50 << 63;
}

void tst_ProcessingAnalysis::strongestChannel()
{
    QFETCH(int, rows);
    QFETCH(int, brightChannel);
    QFETCH(int, brightFrom);
    QFETCH(int, brightTo);
    QFETCH(int, expected);
    Rig rig;
    rig.hub.setSumDemodulation(true);
    // No channel has this number, so an expected result of 0 can only pass if the worker's answer
    // really reached the hub.
    rig.hub.setSumPointValue(-1);
    rig.start();
    QSignalSpy announced(&rig.hub, &InformationCenter::sumPointValueChanged);
    const auto frame = channelFrame(rows, 64, 120, 1, [&](int r, int c) {
        return uint8_t(c == brightChannel && r >= brightFrom && r < brightTo ? 200 : 20);
    });
    QVERIFY(!rig.sendAndWait(frame).isNull());
    QTRY_COMPARE(rig.hub.sumPointValue(), expected);
    // A second frame with the same answer still announces it.
    const int before = int(announced.count());
    auto again = frame;
    // Every packet carries its own header, so the serial is changed in each one. Writing through
    // data() detaches the copy and leaves frame as it was.
    for (QByteArray &p : again)
        reinterpret_cast<packageInfo *>(p.data())->frameSerialNum = 2;
    QVERIFY(!rig.sendAndWait(again).isNull());
    // The value is the same as before, so only the signal count can show that the second answer
    // arrived.
    QTRY_VERIFY(announced.count() > before);
    QCOMPARE(rig.hub.sumPointValue(), expected);
}

void tst_ProcessingAnalysis::fanResampling_data()
{
    QTest::addColumn<float>("aperture");
    QTest::addColumn<bool>("fanShown");
    QTest::newRow("90 degrees") << 90.0f << true;
    QTest::newRow("120 degrees") << 120.0f << true;
    QTest::newRow("no opening") << 0.0f << false;
    QTest::newRow("negative opening") << -30.0f << false;
    // NaN needs its own case because a test such as "aperture <= 0" is false for it.
    QTest::newRow("NaN opening") << std::numeric_limits<float>::quiet_NaN() << false;
}

void tst_ProcessingAnalysis::fanResampling()
{
    QFETCH(float, aperture);
    QFETCH(bool, fanShown);
    Rig rig;
    rig.hub.setDemodulation(true);
    rig.hub.setSumDemodulation(false);
    rig.start();
    // All samples are equal, so the exact distance and bearing read below do not matter, only
    // whether the point lies in the fan.
    const QImage picture = rig.sendAndWait(
        channelFrame(100, 32, aperture, 1, [](int, int) { return uint8_t(200); }));
    QVERIFY(!picture.isNull());
    if (!fanShown) {
        // Every pixel is the background: no part of a fan, no division by zero.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                QCOMPARE(picture.pixel(x, y), kBackground);
        return;
    }
    // The bearings tested keep 8 degrees from the edge, clear of its smoothing: 37 and 53 degrees
    // for an aperture of 90, 52 and 68 for 120.
    const double half = aperture / 2;
    // Inside the fan: the channels' value; outside it and beyond its range: background.
    QCOMPARE(rig.greyAt(picture, 5, 0), 200);
    QCOMPARE(rig.greyAt(picture, 5, half - 8), 200);
    QCOMPARE(rig.greyAt(picture, 5, -(half - 8)), 200);
    QCOMPARE(rig.greyAt(picture, 5, half + 8), -1);
    QCOMPARE(rig.greyAt(picture, 5, -(half + 8)), -1);
    // The frame's maxDist is 10 metres, so 10.5 on the centre line is just past the arc.
    QCOMPARE(rig.greyAt(picture, 10.5, 0), -1);
}

void tst_ProcessingAnalysis::obstacleTargets_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("claimedCount"); // -1: the true count
    QTest::addColumn<bool>("avoidance");
    QTest::addColumn<QString>("expected");
    // One target reads "x,y,strength" with two decimals for the coordinates; targets are separated
    // by semicolons.
    const QString two = QStringLiteral("1.50,-2.25,7;10.00,0.50,255");
    QTest::newRow("PNG, two targets") << int(KtForwardSDK::kPngImage) << -1 << true << two;
    QTest::newRow("JPEG, two targets") << int(KtForwardSDK::kJpegImage) << -1 << true << two;
    QTest::newRow("count 65535 in a short frame is cut")
        << int(KtForwardSDK::kPngImage) << 65535 << true << two;
    // A count of 0 still sends a text, an empty one. That differs from the next row, where the
    // marker stands for no signal at all.
    QTest::newRow("no targets") << int(KtForwardSDK::kPngImage) << 0 << true << QString();
    QTest::newRow("avoidance off: nothing sent")
        << int(KtForwardSDK::kPngImage) << -1 << false << QStringLiteral("<none>");
}

void tst_ProcessingAnalysis::obstacleTargets()
{
    QFETCH(int, kind);
    QFETCH(int, claimedCount);
    QFETCH(bool, avoidance);
    QFETCH(QString, expected);
    Rig rig;
    rig.hub.setIsAvoidCollision(avoidance);
    rig.start();
    QSignalSpy texts(&rig.hub, &InformationCenter::sigUpdateAvoidCollisionMsgs);

    QImage image(64, 48, QImage::Format_Grayscale8);
    image.fill(qRgb(90, 90, 90));
    const QByteArray file = encoded(image, kind == KtForwardSDK::kPngImage ? "PNG" : "JPEG");
    const QList<KtForwardSDK::ObstacleTargetRecord::Target> targets { { 1.5f, -2.25f, 7 },
        { 10.0f, 0.5f, 255 } };
    // The record after the file, and nothing after the record: the frame ends there.
    QByteArray data = file;
    // The record is one zero byte, a 16-bit count with the low byte first, and 9 bytes a target:
    // two four-byte floats and a strength byte. Two targets make 1 + 2 + 18 = 21 bytes.
    data.append('\0');
    const uint16_t count = uint16_t(claimedCount < 0 ? targets.size() : claimedCount);
    data.append(char(count & 0xff));
    data.append(char(count >> 8));
    // Both targets are written whatever count is claimed. A count of 65535 would need 589,815
    // bytes where 18 follow, so reading must stop at the end of the frame; a count of 0 must
    // ignore the bytes that are there.
    for (const auto &t : targets) {
        data.append(reinterpret_cast<const char *>(&t.x), 4);
        data.append(reinterpret_cast<const char *>(&t.y), 4);
        data.append(char(t.strength));
    }
    // The file's length is passed separately from that of the whole data. The latter is cast to 16
    // bits, so file and record together must stay within 65535 bytes.
    const QImage picture = rig.sendAndWait(
        streamFrame(uint8_t(kind), data, 1, uint32_t(file.size()), uint16_t(data.size())));
    QVERIFY(!picture.isNull());
    if (expected == QStringLiteral("<none>")) {
        QCOMPARE(texts.count(), 0);
        return;
    }
    QTRY_COMPARE(texts.count(), 1);
    QCOMPARE(texts.at(0).at(0).toString(), expected);
}

void tst_ProcessingAnalysis::chartCurves_data()
{
    QTest::addColumn<int>("sampleCode");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("selectChannel");
    QTest::addColumn<int>("selectRow");
    QTest::addColumn<int>("shownChannel"); // after clamping to the frame
    QTest::addColumn<int>("shownRow");
    QTest::newRow("8-bit: no phase") << 0 << 100 << 16 << 3 << 7 << 3 << 7;
    QTest::newRow("I/Q: phase per row") << 17 << 100 << 8 << 5 << 20 << 5 << 20;
    // Valid indexes end at one less than the size: with 8 channels and 50 rows, channel 40 becomes
    // 7 and row 900 becomes 49.
    QTest::newRow("I/Q: selection beyond the frame clamped")
        << 17 << 50 << 8 << 40 << 900 << 7 << 49;
    QTest::newRow("negative selection clamped") << 0 << 50 << 8 << -4 << -1 << 0 << 0;
}

void tst_ProcessingAnalysis::chartCurves()
{
    QFETCH(int, sampleCode);
    QFETCH(int, rows);
    QFETCH(int, channels);
    QFETCH(int, selectChannel);
    QFETCH(int, selectRow);
    QFETCH(int, shownChannel);
    QFETCH(int, shownRow);
    Rig rig;
    rig.hub.setSumDemodulation(false);
    rig.hub.setIsDemodulatingChart(true);
    rig.start();

    // I/Q pairs cycle through the four axes: phases 0, pi/2, pi, -pi/2 by row.
    const int pairs[4][2] = { { 60, 0 }, { 0, 60 }, { -60, 0 }, { 0, -60 } };
    // The phases are compared without wrapping, so the pair (-60, 0) has to give plus pi, not
    // minus pi.
    const double phases[4] = { 0, M_PI / 2, M_PI, -M_PI / 2 };
    packageInfo h {};
    h.packType = KtForwardSDK::kChannelData;
    h.dataWidth = uint8_t(sampleCode);
    h.numPerRow = uint16_t(channels);
    h.rowNumPerPack = 25;
    h.brightness = 17;
    h.maxDist = 10;
    h.horAngleReso = 120;
    h.frameSerialNum = 1;
    const int sampleBytes = sampleCode == 17 ? 4 : 1;
    QByteArray data(rows * channels * sampleBytes, '\0');
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < channels; ++c) {
            char *s = data.data() + (r * channels + c) * sampleBytes;
            // The 8-bit pattern r + 2 * c weighs row and channel differently, so swapped indexes
            // show up: for channel 3 and row 7 the strength curve starts at 6 and the contrast
            // curve at 7, but at 14 and 3 if swapped.
            if (sampleCode == 17) {
                // Channel c's phase is shifted by c quarter turns.
                const int *pair = pairs[(r + c) % 4];
                const int16_t iq[2] = { int16_t(pair[0]), int16_t(pair[1]) };
                std::memcpy(s, iq, 4);
            } else {
                *s = char(r + 2 * c);
            }
        }
    }
    QVERIFY(!rig.sendAndWait(packets(h, data)).isNull());
    // The frame itself already produces one chart, with the selection the hub had before. Waiting
    // for it makes the next chart the one that answers the selection below.
    QTRY_COMPARE(rig.charts->count(), 1);
    // A selection is applied by the worker to the last channel frame at once.
    emit rig.hub.sigSelectDemodulatingChannel(selectChannel, selectRow);
    QTRY_COMPARE(rig.charts->count(), 2);

    const QList<QVariant> curves = rig.charts->at(1);
    const auto strength = curves.at(0).value<QList<QPointF>>();
    const auto phase = curves.at(1).value<QList<QPointF>>();
    const auto contrast = curves.at(2).value<QList<QPointF>>();
    // Strength and phase run along the rows of the selected channel; contrast runs across the
    // channels of the selected row.
    QCOMPARE(strength.size(), rows);
    QCOMPARE(contrast.size(), channels);
    QCOMPARE(phase.size(), sampleCode == 17 ? rows : 0);
    for (int r = 0; r < phase.size(); ++r) {
        QCOMPARE(phase[r].x(), double(r));
        // The selected channel shifts the cycle: for channel 5, row 0 has index 5 % 4 = 1 and so
        // pi/2; for channel 7 it has index 3 and so -pi/2.
        QVERIFY2(std::abs(phase[r].y() - phases[(r + shownChannel) % 4]) < 1e-9,
            qPrintable(QStringLiteral("row %1").arg(r)));
    }
    if (sampleCode == 0) {
        for (int r = 0; r < rows; ++r)
            QCOMPARE(strength[r].y(), double(r + 2 * shownChannel));
        for (int c = 0; c < channels; ++c)
            QCOMPARE(contrast[c].y(), double(shownRow + 2 * c));
    }
}

// QPixmap needs a GUI application object, which this macro creates before the tests run.
QTEST_MAIN(tst_ProcessingAnalysis)
#include "tst_ProcessingAnalysis.moc"
