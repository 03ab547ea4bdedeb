/*
 * Checks the conversion of sonar recordings into EVD files by building recordings from fixture
 * frames, converting them, and parsing the result back. The tests work at three levels:
 * EvdPingWriter fed single headers, EvdConversion run on files, and FileWriteEchoView exporting
 * through an ExportQueue on another thread. Most file tests follow one path: recordOf makes the
 * bytes, writeFile stores them, convert produces the output, and EvdFixtures::parse gives the
 * pings to compare. Tests that check which files exist afterwards work in a temporary directory of
 * their own, because the shared one keeps the files of earlier tests. In the export tests the
 * signal spies have to be connected before fDBToEvd starts the work.
 */
#include "EvdFixtures.h"
#include "RecordFixtures.h"
#include "common/QueuedSignalSpy.h"
#include "recording/EvdConversion.h"
#include "recording/EvdPingWriter.h"
#include "recording/ExportQueue.h"
#include "recording/FileWriteEchoView.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>

using namespace KtForwardSDK;
using EvdFixtures::Frame;

// Qt's meta-type system has to know a type before it can be a column of a test data table and be
// read back with QFETCH.
Q_DECLARE_METATYPE(std::vector<Frame>)
Q_DECLARE_METATYPE(EvdPingWriter::SkipReason)

namespace {

// Joins the fixture's bytes for each frame in the given order with nothing in between, so an empty
// list gives an empty recording. Tests cut or measure the returned bytes directly.
QByteArray recordOf(const std::vector<Frame> &frames)
{
    QByteArray all;
    for (const Frame &f : frames)
        all += EvdFixtures::records(f);
    return all;
}

// Compresses an evenly grey image in memory. Width and height are what the layout test looks at:
// the height has to come back as the sample count.
QByteArray encoded(int width, int height, const char *format, uchar value)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(value);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Sets the four fields that the tests vary most and leaves the others at the defaults of Frame.
// Callers then change single fields, such as dataWidth = 1 for 16-bit samples.
Frame kind(uint8_t k, uint16_t beams, uint32_t rows, uint32_t serial)
{
    Frame f;
    f.kind = k;
    f.beams = beams;
    f.rows = rows;
    f.serial = serial;
    return f;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills the table for the slot it is named after, which then runs once per row.
class tst_EvdConversion : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void layout_data();
    void layout();
    void amplitudesBecomeDecibels();
    void decibelsAreRoundedOnceFromDouble_data();
    void decibelsAreRoundedOnceFromDouble();
    void texts_data();
    void texts();
    void fanImageResampledAlongBeams();
    void beamAngles_data();
    void beamAngles();
    void hostileHeaders_data();
    void hostileHeaders();
    void writeErrorIsReported();
    void outputNames_data();
    void outputNames();
    void unusableRecordsLeaveNothing_data();
    void unusableRecordsLeaveNothing();
    void exportOfTwoFilesCarriesNothingAcross();
    void cutRecordConvertsTheWholeFrames();
    void exportEndingEarlySaysSo();
    void destroyedExporterLeavesNothing();
    void windowExportReadsTheWholeRecording_data();
    void windowExportReadsTheWholeRecording();

private:
    // Shared by the tests that look only at their own output. They use different file names, and
    // the directory is removed together with the test object.
    QTemporaryDir m_dir;
};

void tst_EvdConversion::initTestCase()
{
    // Ping times are local time; the tests read them in UTC.
    qputenv("TZ", "UTC");
    // The C library reads TZ when tzset is called, so changing the environment alone could leave
    // an earlier time zone in force.
    tzset();
    QVERIFY(m_dir.isValid());
}

// The two expected lists hold one entry per ping written, not per frame put in. A row whose frames
// are partly skipped therefore has lists shorter than its frame list.
void tst_EvdConversion::layout_data()
{
    QTest::addColumn<std::vector<Frame>>("frames");
    QTest::addColumn<QList<int>>("beams");
    QTest::addColumn<QList<int>>("samples");

    QTest::newRow("beam data 8-bit 128x500") << std::vector<Frame> { kind(kBeamData, 128, 500, 1) }
                                             << QList<int> { 128 } << QList<int> { 500 };
    Frame wide = kind(kBeamData, 512, 300, 1);
    wide.dataWidth = 1;
    QTest::newRow("beam data 16-bit 512x300")
        << std::vector<Frame> { wide } << QList<int> { 512 } << QList<int> { 300 };
    // 16 beams x 346 rows per packet; 700 rows take 3 packets, which carry 1038 rows.
    Frame noHeight = kind(kBeamData, 16, 700, 1);
    // Without a row count in the header, the rows come from what the packets can carry: 3 packets
    // x 346 rows = 1038, not the 700 rows of the frame.
    noHeight.dataHeightZero = true;
    QTest::newRow("beam data without row count")
        << std::vector<Frame> { noHeight } << QList<int> { 16 } << QList<int> { 1038 };
    // Image frames are resampled to 768 beams whatever their width, while the rows stay as they
    // are: 200 x 150 becomes 768 x 150.
    QTest::newRow("fan image resampled") << std::vector<Frame> { kind(kFanImage, 200, 150, 1) }
                                         << QList<int> { 768 } << QList<int> { 150 };
    Frame png = kind(kPngImage, 0, 0, 1);
    png.compressed = encoded(600, 400, "PNG", 40);
    Frame jpg = kind(kJpegImage, 0, 0, 2);
    jpg.compressed = encoded(320, 240, "JPG", 40);
    // Both images end up with 768 beams although they are 600 and 320 pixels wide. Their heights,
    // 400 and 240, become the sample counts.
    QTest::newRow("png and jpeg") << std::vector<Frame> { png, jpg } << QList<int> { 768, 768 }
                                  << QList<int> { 400, 240 };
    // Of five frames, the first and the last are beam data and give pings. The three between them,
    // one of them of kind 9, are passed over without ending the conversion or disturbing the
    // order.
    QTest::newRow("demodulation and DOA skipped")
        << std::vector<Frame> { kind(kBeamData, 32, 20, 1), kind(kChannelData, 32, 20, 2),
               kind(kDoaData, 32, 4, 3), kind(9, 32, 20, 4), kind(kBeamData, 24, 30, 5) }
        << QList<int> { 32, 24 } << QList<int> { 20, 30 };
    // The second frame lacks its last packet, so it never becomes complete. The conversion still
    // succeeds with the one ping before it.
    Frame lost = kind(kBeamData, 64, 300, 2);
    lost.dropLastPackets = 1;
    QTest::newRow("unfinished last frame dropped")
        << std::vector<Frame> { kind(kBeamData, 64, 300, 1), lost } << QList<int> { 64 }
        << QList<int> { 300 };
}

void tst_EvdConversion::layout()
{
    QFETCH(std::vector<Frame>, frames);
    QFETCH(QList<int>, beams);
    QFETCH(QList<int>, samples);

    const QString input = m_dir.filePath(QStringLiteral("layout.DB"));
    // The rows of the table share these file names. A layout.evd left by the previous row would
    // count as taken and move the output to a numbered name, which the comparison of result.output
    // below would reject.
    QFile::remove(input);
    QFile::remove(m_dir.filePath(QStringLiteral("layout.evd")));
    QVERIFY(RecordFixtures::writeFile(input, recordOf(frames)));
    EvdConversion conversion;
    const auto result = conversion.convert({ input }, EvdConversion::outputPathFor(input));
    QVERIFY2(result.ok(), qPrintable(EvdConversion::failureText(result)));
    QCOMPARE(result.output, m_dir.filePath(QStringLiteral("layout.evd")));
    // Skipped and unfinished frames must not be counted, so the number has to match the expected
    // pings, not the frames in the recording.
    QCOMPARE(result.pingsWritten, qint64(beams.size()));

    const auto evd = EvdFixtures::parse(RecordFixtures::readFile(result.output));
    QVERIFY(evd.ok);
    QCOMPARE(int(evd.pings.size()), beams.size());
    for (int i = 0; i < beams.size(); ++i) {
        QCOMPARE(evd.pings[std::size_t(i)].beams, beams[i]);
        QCOMPARE(evd.pings[std::size_t(i)].samples, samples[i]);
    }
}

void tst_EvdConversion::amplitudesBecomeDecibels()
{
    // One amplitude per beam, converted as 20 x log10(amplitude): 1 gives 0 dB, 10 gives 20, 100
    // gives 40, 1000 gives 60 and 65535 about 96.33. An amplitude of 0 has no logarithm and must
    // come out as minus infinity.
    const uint32_t amplitudes[] = { 1, 10, 0, 100, 1000, 65535 };
    Frame f = kind(kBeamData, 6, 3, 1);
    // 16-bit samples are needed here because 1000 and 65535 do not fit into one byte.
    f.dataWidth = 1;
    f.sample = [&amplitudes](uint32_t, uint32_t b) { return amplitudes[b]; };
    const QString input = m_dir.filePath(QStringLiteral("values.DB"));
    QVERIFY(RecordFixtures::writeFile(input, recordOf({ f })));
    EvdConversion conversion;
    const auto result = conversion.convert({ input }, EvdConversion::outputPathFor(input));
    QVERIFY(result.ok());
    const auto evd = EvdFixtures::parse(RecordFixtures::readFile(result.output));
    QVERIFY(evd.ok);
    const auto &v = evd.pings.at(0).values;
    for (int s = 0; s < 3; ++s) {
        // Values are stored row after row, six beams to a row, so row s begins at index s x 6.
        // Every row holds the same six amplitudes.
        const float *row = v.data() + s * 6;
        QCOMPARE(row[0], 0.0f);
        QCOMPARE(row[1], 20.0f);
        QVERIFY(std::isinf(row[2]) && row[2] < 0);
        QCOMPARE(row[3], 40.0f);
        QCOMPARE(row[4], 60.0f);
        QVERIFY(std::fabs(row[5] - 96.32959f) < 1e-3f);
    }
}

void tst_EvdConversion::decibelsAreRoundedOnceFromDouble_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("dataWidth");
    QTest::addColumn<int>("first"); // the amplitudes are first, first + 1, ...
    // Every 16-bit amplitude once (256 beams x 256 rows): in float, about a
    // third of them came out one unit in the last place off.
    QTest::newRow("beam data, every 16-bit amplitude") << int(kBeamData) << 1 << 0;
    // A single row of 256 beams already holds every 8-bit amplitude from 0 to 255.
    QTest::newRow("beam data, every 8-bit amplitude") << int(kBeamData) << 0 << 0;
    // A fan of one value resamples to that value: the same rule on that path.
    QTest::newRow("fan image of 3") << int(kFanImage) << 0 << 3;
    QTest::newRow("fan image of 255") << int(kFanImage) << 0 << 255;
    QTest::newRow("fan image of 65535") << int(kFanImage) << 1 << 65535;
}

void tst_EvdConversion::decibelsAreRoundedOnceFromDouble()
{
    QFETCH(int, kind);
    QFETCH(int, dataWidth);
    QFETCH(int, first);
    const bool fan = kind == kFanImage;
    Frame f;
    // The table passes plain ints, so kind and width are narrowed to the field types here. The
    // values used, up to the frame kinds and a width of 1, fit into a byte.
    f.kind = uint8_t(kind);
    f.dataWidth = uint8_t(dataWidth);
    f.beams = fan ? 64 : 256;
    f.rows = fan ? 40 : (dataWidth == 1 ? 256 : 1);
    f.aperture = 90.0f;
    // Beam data counts upwards through the frame: row 2, beam 5 holds first + 517, and row 255,
    // beam 255 reaches 65535. A fan gets the same value everywhere, so interpolating between its
    // pixels cannot change it.
    f.sample = [fan, first](uint32_t r, uint32_t b) {
        return fan ? uint32_t(first) : uint32_t(first) + r * 256 + b;
    };
    // Kind, width and first amplitude are part of the name, which gives each row of the table its
    // own input and output in the shared directory.
    const QString input
        = m_dir.filePath(QStringLiteral("rounding%1%2%3.DB").arg(kind).arg(dataWidth).arg(first));
    QVERIFY(RecordFixtures::writeFile(input, recordOf({ f })));
    EvdConversion conversion;
    const auto result = conversion.convert({ input }, EvdConversion::outputPathFor(input));
    QVERIFY2(result.ok(), qPrintable(EvdConversion::failureText(result)));
    const auto evd = EvdFixtures::parse(RecordFixtures::readFile(result.output));
    QVERIFY(evd.ok);
    const auto &values = evd.pings.at(0).values;
    // A fan frame has been widened to kResampledBeams per row, while beam data keeps its 256
    // beams. Checking the size first also keeps a short ping from passing the loop below with few
    // or no values compared.
    QCOMPARE(qsizetype(values.size()),
        qsizetype(fan ? f.rows * EvdPingWriter::kResampledBeams : f.rows * f.beams));
    // Counts every mismatch, but only the first three are printed: wrong++ runs just when the
    // bytes differ, and its old value limits the output. QCOMPARE on floats allows a small
    // relative difference and would hide an error in the last place, so the loop compares raw
    // bytes.
    int wrong = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The index equals row x 256 + beam because values are stored row by row, so it gives back
        // the amplitude that the sample function produced.
        const double amplitude = fan ? first : first + double(i);
        // The whole calculation stays in double and is rounded to float once, at the end. Taking
        // the logarithm in float would round twice and could end one unit in the last place away.
        const float reference = float(20.0 * std::log10(amplitude));
        // Bit for bit: minus infinity for 0 included.
        if (std::memcmp(&values[i], &reference, sizeof reference) != 0 && wrong++ < 3)
            qWarning() << "amplitude" << amplitude << "written" << values[i] << "reference"
                       << reference;
    }
    QCOMPARE(wrong, 0);
}

void tst_EvdConversion::texts_data()
{
    QTest::addColumn<quint64>("utc");
    QTest::addColumn<QString>("device");
    QTest::addColumn<float>("velocity");
    QTest::addColumn<float>("aperture");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("deviceText");
    QTest::addColumn<QString>("soundSpeed");
    QTest::addColumn<QString>("spread");

    QTest::newRow("epoch") << quint64(0) << QStringLiteral("KT-FLS") << 1500.5f << 130.0f
                           << QStringLiteral("01/01/1970 00:00:00.000") << QStringLiteral("KT-FLS")
                           << QStringLiteral("1500.500000") << QStringLiteral("130.000000");
    // utc counts milliseconds since 1970: 1700000000 seconds is 14/11/2023 22:13:20, and the
    // remaining 7 must be padded to .007. The device name holds the five characters that XML
    // escapes.
    QTest::newRow("milliseconds") << quint64(1700000000007ull) << QStringLiteral("a<b&\"c'>")
                                  << 1480.25f << 0.25f << QStringLiteral("14/11/2023 22:13:20.007")
                                  << QStringLiteral("a&lt;b&amp;&quot;c&apos;&gt;")
                                  << QStringLiteral("1480.250000") << QStringLiteral("0.250000");
    // The largest 64-bit time cannot be shown with a four-digit year, and the expected text falls
    // back to the epoch. The device name checks that text beyond ASCII passes through UTF-8
    // unchanged.
    QTest::newRow("time beyond year 9999")
        << quint64(~0ull) << QStringLiteral("名字") << 1500.0f << 360.0f
        << QStringLiteral("01/01/1970 00:00:00.000") << QStringLiteral("名字")
        << QStringLiteral("1500.000000") << QStringLiteral("360.000000");
}

// Uses a fan image so that the aperture matters: 0.25 and 360 degrees from the table must both be
// accepted and appear as the beam spread.
void tst_EvdConversion::texts()
{
    QFETCH(quint64, utc);
    QFETCH(QString, device);
    QFETCH(float, velocity);
    QFETCH(float, aperture);
    QFETCH(QString, time);
    QFETCH(QString, deviceText);
    QFETCH(QString, soundSpeed);
    QFETCH(QString, spread);

    // constData points into this array, so it is kept in a named variable that lives until
    // recordOf has read the frame. A temporary would be gone after the assignment.
    const QByteArray deviceBytes = device.toUtf8();
    Frame f = kind(kFanImage, 32, 20, 1);
    f.utc = utc;
    f.device = deviceBytes.constData();
    f.velocity = velocity;
    f.aperture = aperture;
    const QString input = m_dir.filePath(QStringLiteral("texts.DB"));
    QFile::remove(m_dir.filePath(QStringLiteral("texts.evd")));
    QVERIFY(RecordFixtures::writeFile(input, recordOf({ f })));
    EvdConversion conversion;
    const auto result = conversion.convert({ input }, EvdConversion::outputPathFor(input));
    QVERIFY(result.ok());
    const auto evd = EvdFixtures::parse(RecordFixtures::readFile(result.output));
    QVERIFY(evd.ok);
    // The expected name is the escaped form, so the comparison sees the text as it stands in the
    // file and would notice a missing escape.
    QCOMPARE(evd.device, deviceText);
    const auto &p = evd.pings.at(0);
    QCOMPARE(p.time, time);
    QCOMPARE(p.soundSpeed, soundSpeed);
    // This test sets neither a frequency nor a range on the frame, so these texts are the same in
    // every row of the table.
    QCOMPARE(p.frequency, QStringLiteral("0.000000"));
    QCOMPARE(p.beamSpread, spread);
    QCOMPARE(p.stopRange, QStringLiteral("30.250000"));
}

void tst_EvdConversion::fanImageResampledAlongBeams()
{
    // Pixel value = column + 1: a beam pointing straight down stays in the
    // centre column, and every beam starts at the apex.
    Frame f = kind(kFanImage, 201, 80, 1);
    // At 90 degrees the outer beams lean 45 degrees to each side, far enough for their distant
    // samples to leave the centre column clearly.
    f.aperture = 90.0f;
    f.sample = [](uint32_t, uint32_t b) { return b + 1; };
    const QString input = m_dir.filePath(QStringLiteral("fan.DB"));
    QVERIFY(RecordFixtures::writeFile(input, recordOf({ f })));
    EvdConversion conversion;
    const auto result = conversion.convert({ input }, EvdConversion::outputPathFor(input));
    QVERIFY(result.ok());
    const auto evd = EvdFixtures::parse(RecordFixtures::readFile(result.output));
    QVERIFY(evd.ok);
    const auto &v = evd.pings.at(0).values;
    // Of 201 columns, numbered 0 to 200, the middle one is 100, and its pixel value is 101. The
    // first row has to show this value in all 768 beams, since they start at one point.
    const float centre = 20.0f * std::log10(101.0f);
    for (int b = 0; b < 768; ++b)
        QVERIFY(std::fabs(v[std::size_t(b)] - centre) < 1e-4f);
    // Beam 383 of a 90-degree fan lies at 0 degrees: (383 + 1/2) x 90 / 767 - 45.
    for (int s = 0; s < 80; ++s)
        QVERIFY(std::fabs(v[std::size_t(s) * 768 + 383] - centre) < 1e-3f);
    // The first beam leans left: its far samples read columns left of centre.
    QVERIFY(v[79 * 768] < centre - 1.0f);
    // Index 79 x 768 + 767 is the last beam in the last row and must lean right. One decibel above
    // 101 means a value over 113, so the sample must come from at least a dozen columns right of
    // the centre.
    QVERIFY(v[79 * 768 + 767] > centre + 1.0f);
}

// For 130 degrees the step is 130 / 767: beam 0 lies at 0.5 x 130 / 767 - 65 = -64.91525. For the
// full circle it is 360 / 768 = 0.46875, so the first and last beams, at -179.765625 and
// 179.765625, are also one step apart across the seam.
void tst_EvdConversion::beamAngles_data()
{
    QTest::addColumn<int>("beam");
    QTest::addColumn<double>("aperture");
    QTest::addColumn<double>("angle");
    QTest::newRow("first of 130") << 0 << 130.0 << -64.91525;
    QTest::newRow("second of 130") << 1 << 130.0 << -64.74576;
    QTest::newRow("first of 360") << 0 << 360.0 << -179.765625;
    QTest::newRow("last of 360") << 767 << 360.0 << 179.765625;
}

void tst_EvdConversion::beamAngles()
{
    QFETCH(int, beam);
    QFETCH(double, aperture);
    QFETCH(double, angle);
    QVERIFY(std::fabs(EvdPingWriter::beamAngle(beam, aperture) - angle) < 1e-4);
}

void tst_EvdConversion::hostileHeaders_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<int>("dataSize");
    QTest::addColumn<EvdPingWriter::SkipReason>("reason");

    // Starts from a header of 10 beams x 10 rows of 8-bit samples, which 100 bytes of data exactly
    // cover, and lets each row change what it needs. Returning the raw bytes allows a plain
    // QByteArray column; the test copies them back into a packageInfo.
    const auto make = [](auto edit) {
        packageInfo h {};
        h.packType = kBeamData;
        h.numPerRow = 10;
        h.dataHeight = 10;
        h.horAngleReso = 120.0f;
        h.packNumPerFrame = 1;
        h.rowNumPerPack = 10;
        edit(h);
        return QByteArray(reinterpret_cast<const char *>(&h), sizeof h);
    };
    // 11 rows x 10 beams need 110 bytes, ten more than there are.
    QTest::newRow("rows beyond data") << make([](packageInfo &h) { h.dataHeight = 11; }) << 100
                                      << EvdPingWriter::SkipReason::Size;
    // 0xffffffff rows x 10 beams is 42949672950 bytes, which does not fit into 32 bits. The size
    // has to be judged by the true product.
    QTest::newRow("huge rows") << make([](packageInfo &h) { h.dataHeight = 0xffffffffu; }) << 100
                               << EvdPingWriter::SkipReason::Size;
    // 100 samples of two bytes need 200 bytes, so 199 is the closest size that must be refused.
    QTest::newRow("16-bit beyond data")
        << make([](packageInfo &h) { h.dataWidth = 1; }) << 199 << EvdPingWriter::SkipReason::Size;
    QTest::newRow("no beams") << make([](packageInfo &h) { h.numPerRow = 0; }) << 100
                              << EvdPingWriter::SkipReason::Size;
    // With no row count the rows are packets x rows per packet: 2 x 10 = 20, which needs 200
    // bytes.
    QTest::newRow("row rule beyond data") << make([](packageInfo &h) {
        h.dataHeight = 0;
        h.packNumPerFrame = 2;
    }) << 100 << EvdPingWriter::SkipReason::Size;
    // 400 bytes would hold the 100 samples even at four bytes each, so the unknown sample code has
    // to be the reason, not the size.
    QTest::newRow("sample code 17") << make([](packageInfo &h) { h.dataWidth = 17; }) << 400
                                    << EvdPingWriter::SkipReason::SampleCode;
    QTest::newRow("fan opening 400") << make([](packageInfo &h) {
        h.packType = kFanImage;
        h.horAngleReso = 400.0f;
    }) << 100 << EvdPingWriter::SkipReason::Aperture;
    // Every ordered comparison with NaN is false. A range check that only asks whether the opening
    // is too small or too large would let it through to the angle calculation.
    QTest::newRow("fan opening NaN") << make([](packageInfo &h) {
        h.packType = kFanImage;
        h.horAngleReso = std::nanf("");
    }) << 100 << EvdPingWriter::SkipReason::Aperture;
    QTest::newRow("fan opening 0") << make([](packageInfo &h) {
        h.packType = kFanImage;
        h.horAngleReso = 0.0f;
    }) << 100 << EvdPingWriter::SkipReason::Aperture;
    // For compressed images dataHeight is the length of the compressed data in bytes, not a number
    // of rows. 101 is one byte more than the data holds.
    QTest::newRow("png longer than data") << make([](packageInfo &h) {
        h.packType = kPngImage;
        h.dataHeight = 101;
    }) << 100 << EvdPingWriter::SkipReason::Size;
    QTest::newRow("png of zero bytes") << make([](packageInfo &h) {
        h.packType = kPngImage;
        h.dataHeight = 0;
    }) << 100 << EvdPingWriter::SkipReason::Size;
    // The length is acceptable here, but 100 equal bytes are no JPEG image, so the frame gets past
    // the size check and fails in the decoder.
    QTest::newRow("jpeg that does not decode") << make([](packageInfo &h) {
        h.packType = kJpegImage;
        h.dataHeight = 100;
    }) << 100 << EvdPingWriter::SkipReason::Decode;
    QTest::newRow("demodulation") << make([](packageInfo &h) { h.packType = kChannelData; }) << 100
                                  << EvdPingWriter::SkipReason::Kind;
}

void tst_EvdConversion::hostileHeaders()
{
    QFETCH(QByteArray, header);
    QFETCH(int, dataSize);
    QFETCH(EvdPingWriter::SkipReason, reason);
    packageInfo h {};
    // Copying into a real packageInfo avoids reading the struct through a pointer into the byte
    // array, whose alignment need not suit it.
    std::memcpy(&h, header.constData(), sizeof h);
    // The data sits at the end of a buffer of exactly its size, so any read
    // past it would leave the allocation (and show under the sanitizers).
    std::vector<uint8_t> data(std::size_t(dataSize), 7);
    QByteArray written;
    QBuffer out(&written);
    out.open(QIODevice::WriteOnly);
    EvdPingWriter writer(1 << 20);
    QCOMPARE(writer.writeFrame(h, data.data(), data.size(), out), EvdPingWriter::Outcome::Skipped);
    // The reason belongs to the latest writeFrame call, so it is read before the writer is used
    // again.
    QCOMPARE(writer.lastSkipReason(), reason);
    // A skipped frame must leave no bytes at all behind. Even a partial ping header would damage
    // the pings that follow it in a file.
    QVERIFY(written.isEmpty());
}

// The frame itself is usable, 4 beams x 2 rows in 8 bytes, so the outcome must come from the
// device. A write error has to be told apart from a skipped frame, which lets a conversion
// continue.
void tst_EvdConversion::writeErrorIsReported()
{
    packageInfo h {};
    h.packType = kBeamData;
    h.numPerRow = 4;
    h.dataHeight = 2;
    std::vector<uint8_t> data(8, 3);
    QByteArray bytes;
    QBuffer readOnly(&bytes);
    // A buffer opened for reading refuses every write, which stands in for a disk that fails.
    readOnly.open(QIODevice::ReadOnly);
    EvdPingWriter writer;
    QCOMPARE(writer.writeFrame(h, data.data(), data.size(), readOnly),
        EvdPingWriter::Outcome::WriteFailed);
}

void tst_EvdConversion::outputNames_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("output");
    QTest::newRow("upper case") << QStringLiteral("a.DB") << QStringList {}
                                << QStringLiteral("a.evd");
    QTest::newRow("lower case") << QStringLiteral("b.db") << QStringList {}
                                << QStringLiteral("b.evd");
    QTest::newRow("other name") << QStringLiteral("c.rec") << QStringList {}
                                << QStringLiteral("c.rec.evd");
    // Numbers are tried upwards until a name is free: d.evd and d (1).evd exist, so d (2).evd is
    // used.
    QTest::newRow("taken twice") << QStringLiteral(
        "d.DB") << QStringList { QStringLiteral("d.evd"), QStringLiteral("d (1).evd") }
                                 << QStringLiteral("d (2).evd");
    // "e_1.evd" is the name the continuation file e_1.DB converts to.
    QTest::newRow("taken, never a continuation's name")
        << QStringLiteral("e.DB") << QStringList { QStringLiteral("e.evd") }
        << QStringLiteral("e (1).evd");
}

void tst_EvdConversion::outputNames()
{
    QFETCH(QString, input);
    QFETCH(QStringList, taken);
    QFETCH(QString, output);
    QTemporaryDir dir;
    const QByteArray record = recordOf({ kind(kBeamData, 8, 8, 1) });
    QVERIFY(RecordFixtures::writeFile(dir.filePath(input), record));
    // Each occupied file contains its own name, so the later comparison detects an overwrite as
    // well as a removal.
    for (const QString &name : taken)
        QVERIFY(RecordFixtures::writeFile(dir.filePath(name), name.toUtf8()));
    EvdConversion conversion;
    const auto result = conversion.convert(
        { dir.filePath(input) }, EvdConversion::outputPathFor(dir.filePath(input)));
    QVERIFY(result.ok());
    QCOMPARE(result.output, dir.filePath(output));
    QVERIFY(EvdFixtures::parse(RecordFixtures::readFile(result.output)).ok);
    QCOMPARE(RecordFixtures::readFile(dir.filePath(input)), record);
    for (const QString &name : taken)
        QCOMPARE(RecordFixtures::readFile(dir.filePath(name)), name.toUtf8());
    // Nothing but the input, the names taken and the output: no temporary file is left.
    QStringList expected = taken;
    expected << input << output;
    // Both lists are sorted the same way before comparing, because the directory listing follows
    // its own sort order.
    expected.sort();
    QStringList found
        = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    found.sort();
    QCOMPARE(found, expected);
    // The input itself is never a target.
    const auto onto = conversion.convert({ dir.filePath(input) }, dir.filePath(input));
    // Naming the input as the output must fail before anything is written: the recording is read
    // again afterwards and has to be unchanged.
    QCOMPARE(onto.failure, EvdConversion::Failure::CreateOutput);
    QCOMPARE(RecordFixtures::readFile(dir.filePath(input)), record);
}

void tst_EvdConversion::unusableRecordsLeaveNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("failure");
    // Each frame has 64 x 300 = 19200 bytes of samples, so the first 6800 bytes of the recording
    // cannot contain a complete one.
    const QByteArray good = recordOf({ kind(kBeamData, 64, 300, 1), kind(kBeamData, 64, 300, 2) });
    // Cut inside the first frame: no whole frame to convert.
    QTest::newRow("cut in the first frame")
        << good.left(5800 + 1000) << int(EvdConversion::Failure::NoFrame);
    QByteArray noise(5800 * 20, '\0');
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    QRandomGenerator rng(42);
    for (char &c : noise)
        c = char(rng.bounded(256));
    QTest::newRow("random bytes") << noise << int(EvdConversion::Failure::NoFrame);
    QTest::newRow("empty") << QByteArray() << int(EvdConversion::Failure::NoFrame);
    QTest::newRow("demodulation only")
        << recordOf({ kind(kChannelData, 32, 20, 1) }) << int(EvdConversion::Failure::NoFrame);
}

void tst_EvdConversion::unusableRecordsLeaveNothing()
{
    QFETCH(QByteArray, content);
    QFETCH(int, failure);
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("bad.DB"));
    QVERIFY(RecordFixtures::writeFile(input, content));
    EvdConversion conversion;
    const auto result = conversion.convert({ input }, EvdConversion::outputPathFor(input));
    QCOMPARE(int(result.failure), failure);
    QVERIFY(result.output.isEmpty());
    // The listing includes hidden files, so a temporary output left under a hidden name would show
    // up too.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
        QStringList { QStringLiteral("bad.DB") });
}

// A write cut short ends the file: the frames before the cut are converted.
void tst_EvdConversion::cutRecordConvertsTheWholeFrames()
{
    QTemporaryDir dir;
    const QByteArray good = recordOf({ kind(kBeamData, 64, 300, 1), kind(kBeamData, 64, 300, 2) });
    const QString input = dir.filePath(QStringLiteral("cut.DB"));
    // Taking 1000 bytes off the end damages the second frame alone, since each frame is far longer
    // than that. The conversion must count as successful, with one ping.
    QVERIFY(RecordFixtures::writeFile(input, good.left(good.size() - 1000)));
    EvdConversion conversion;
    const auto result = conversion.convert({ input }, EvdConversion::outputPathFor(input));
    QVERIFY2(result.ok(), qPrintable(EvdConversion::failureText(result)));
    QCOMPARE(result.pingsWritten, qint64(1));
    const auto evd = EvdFixtures::parse(RecordFixtures::readFile(result.output));
    QVERIFY(evd.ok);
    QCOMPARE(int(evd.pings.size()), 1);
    QCOMPARE(evd.pings[0].beams, 64);
}

void tst_EvdConversion::exportOfTwoFilesCarriesNothingAcross()
{
    QTemporaryDir dir;
    // A ends in a frame whose last packet never arrived; B starts with the
    // same frame number. Nothing of A may appear in B's file.
    Frame lost = kind(kBeamData, 64, 300, 3);
    lost.dropLastPackets = 1;
    const QString a = dir.filePath(QStringLiteral("a.DB"));
    const QString b = dir.filePath(QStringLiteral("b.DB"));
    QVERIFY(RecordFixtures::writeFile(
        a, recordOf({ kind(kBeamData, 64, 300, 1), kind(kBeamData, 64, 300, 2), lost })));
    // Same serial as the unfinished frame of A but 10 beams x 5 rows, so a packet of A mixed into
    // it would show in the dimensions.
    Frame bFrame = kind(kBeamData, 10, 5, 3);
    QVERIFY(RecordFixtures::writeFile(b, recordOf({ bFrame })));
    const qint64 sizeA = QFileInfo(a).size();
    const qint64 sizeB = QFileInfo(b).size();

    ExportQueue queue;
    // The exporter is built on the queue and declared after it, so it is destroyed first when the
    // test ends.
    FileWriteEchoView exporter(queue);
    QueuedSignalSpy progress(&exporter, &FileWriteEchoView::sigEvdTransformProcess);
    QueuedSignalSpy failed(&exporter, &FileWriteEchoView::sigEvdTransformFailed);
    QueuedSignalSpy finished(&exporter, &FileWriteEchoView::sigEvdTransformFinished);
    // One input is given as a file URL and the other as a plain path; both forms must be accepted.
    exporter.fDBToEvd({ QUrl::fromLocalFile(a).toString(), b });
    QVERIFY(finished.wait(20000));
    // The finished signal can arrive while the queue still counts as running, so the test waits
    // for that separately before it reads the files.
    QTRY_VERIFY(!queue.running());
    QCOMPARE(failed.count(), 0);

    const auto evdA = EvdFixtures::parse(RecordFixtures::readFile(dir.filePath("a.evd")));
    const auto evdB = EvdFixtures::parse(RecordFixtures::readFile(dir.filePath("b.evd")));
    QVERIFY(evdA.ok && evdB.ok);
    QCOMPARE(int(evdA.pings.size()), 2);
    QCOMPARE(int(evdB.pings.size()), 1);
    QCOMPARE(evdB.pings[0].beams, 10);
    QCOMPARE(evdB.pings[0].samples, 5);
    // b_1.evd would be the output name of a continuation file b_1.DB, so an extra output of this
    // export must not appear under it.
    QVERIFY(!QFileInfo::exists(dir.filePath("b_1.evd")));

    // One value per completed frame (2 of A, 1 of B), each the share of all
    // bytes read when it completed, and then exactly 1.0.
    const double total = double(sizeA + sizeB);
    // The length of one complete 64 x 300 frame in the recording. A's first two frames therefore
    // complete after one and two times this many bytes.
    const qint64 frameBytes = EvdFixtures::records(kind(kBeamData, 64, 300, 1)).size();
    QCOMPARE(progress.count(), 4);
    QCOMPARE(progress.at(0).at(0).toDouble(), double(frameBytes) / total);
    QCOMPARE(progress.at(1).at(0).toDouble(), double(2 * frameBytes) / total);
    // When B's frame completes, all of A has been read, including the packets of its unfinished
    // frame. The value still has to stay below 1.0, which is kept for the end of a successful
    // export.
    QVERIFY(progress.at(2).at(0).toDouble() >= double(sizeA) / total);
    QVERIFY(progress.at(2).at(0).toDouble() < 1.0);
    QCOMPARE(progress.at(3).at(0).toDouble(), 1.0);

    // After the end a new request is taken.
    exporter.fDBToEvd({ b });
    QVERIFY(finished.wait(20000));
    // b.evd from the first export is still there, so the second one takes the next free name.
    QVERIFY(QFileInfo::exists(dir.filePath("b (1).evd")));
}

void tst_EvdConversion::exportEndingEarlySaysSo()
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.DB"));
    const QString bad = dir.filePath(QStringLiteral("bad.DB"));
    QVERIFY(RecordFixtures::writeFile(good, recordOf({ kind(kBeamData, 10, 5, 1) })));
    // 100 bytes of one letter contain no frame, so this file fails after good.DB has been
    // converted.
    QVERIFY(RecordFixtures::writeFile(bad, QByteArray(100, 'x')));
    ExportQueue queue;
    FileWriteEchoView exporter(queue);
    QueuedSignalSpy progress(&exporter, &FileWriteEchoView::sigEvdTransformProcess);
    QueuedSignalSpy failed(&exporter, &FileWriteEchoView::sigEvdTransformFailed);
    QueuedSignalSpy finished(&exporter, &FileWriteEchoView::sigEvdTransformFinished);
    exporter.fDBToEvd({ good, bad });
    QVERIFY(finished.wait(20000));
    QCOMPARE(failed.count(), 1);
    QVERIFY(failed.at(0).at(0).toString().contains(QStringLiteral("bad.DB")));
    // Progress must not reach 1.0 when a file has failed, because a viewer would take that as
    // complete success.
    for (const auto &args : progress.calls)
        QVERIFY(args.at(0).toDouble() < 1.0);
    QVERIFY(QFileInfo::exists(dir.filePath("good.evd")));

    // A missing file is skipped, the others converted, and the end names it.
    QTRY_VERIFY(!queue.running());
    exporter.fDBToEvd({ good, dir.filePath(QStringLiteral("missing.DB")) });
    QVERIFY(finished.wait(20000));
    // The spy keeps the signals of both exports, so the second failure is entry 1 and the count is
    // now 2.
    QCOMPARE(failed.count(), 2);
    QVERIFY(failed.at(1).at(0).toString().contains(QStringLiteral("missing.DB")));
    QVERIFY(QFileInfo::exists(dir.filePath("good (1).evd")));
}

void tst_EvdConversion::destroyedExporterLeavesNothing()
{
    // The viewer quits while its export runs: the exporter is destroyed mid-file.
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("long.DB"));
    std::vector<Frame> frames;
    // 300 small frames with a pause of 5 ms each keep the export busy for at least 1.5 seconds,
    // long enough to be interrupted.
    for (uint32_t s = 1; s <= 300; ++s)
        frames.push_back(kind(kBeamData, 16, 10, s));
    QVERIFY(RecordFixtures::writeFile(input, recordOf(frames)));
    const QStringList before
        = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    auto queue = std::make_unique<ExportQueue>();
    auto exporter = std::make_unique<FileWriteEchoView>(*queue);
    // Incremented in the export thread and read in the test thread, so it has to be atomic.
    std::atomic_int pings { 0 };
    // Runs in the export thread: a slow disk, so that quitting meets the export mid-file.
    connect(
        exporter.get(), &FileWriteEchoView::sigEvdTransformProcess, exporter.get(),
        [&pings](double) {
            // The direct connection runs this lambda in the thread that emits the signal. The
            // sleep therefore holds up the export itself; with a queued connection it would delay
            // the test thread instead.
            ++pings;
            QThread::msleep(5);
        },
        Qt::DirectConnection);
    exporter->fDBToEvd({ input });
    QTRY_VERIFY_WITH_TIMEOUT(pings.load() >= 3, 20000);
    // While the export runs, its output has a hidden name with a variable part, hence the
    // wildcard. Finding exactly one proves that the export was interrupted with a partial file on
    // disk.
    const QFileInfoList partial
        = QDir(dir.path())
              .entryInfoList({ QStringLiteral(".long.partial-*.evd") }, QDir::Files | QDir::Hidden);
    QCOMPARE(partial.size(), 1);
    // The queue is destroyed here while the export is running. The listing below follows without
    // waiting, so the export must have stopped and its partial file must be gone when the
    // destructor returns.
    queue.reset();
    // Fewer than 300 pings shows that the export was really cut off. One that had run to its end
    // would have left a finished output.
    QVERIFY(pings.load() < 300);
    QCOMPARE(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

void tst_EvdConversion::windowExportReadsTheWholeRecording_data()
{
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QString>("tip"); // said before the export, "" none
    QTest::newRow("first file") << "run.DB"
                                << "";
    // Picking a later file of the recording still exports from run.DB, and the user is told so
    // before the start message.
    QTest::newRow("a continuation")
        << "run_2.DB"
        << "run_2.DB 是记录 run.DB 的续存文件：从 run.DB 起导出整个记录";
}

// A recording of three files: whichever of them is picked, the window's
// export writes one EVD file of every frame, the converter's bytes.
void tst_EvdConversion::windowExportReadsTheWholeRecording()
{
    QFETCH(QString, picked);
    QFETCH(QString, tip);
    QTemporaryDir dir;
    // The command line converter writes to its own directory, so its run.evd does not meet the one
    // from the window and get a numbered name.
    QTemporaryDir cliDir;
    uint32_t serial = 0;
    for (const char *name : { "run.DB", "run_1.DB", "run_2.DB" }) {
        std::vector<Frame> frames;
        // The serial runs on across the files, 1 to 4, 5 to 8 and 9 to 12, as one continuous
        // recording. That makes the 12 frames expected below.
        for (int i = 0; i < 4; ++i)
            frames.push_back(kind(kBeamData, 16, 10, ++serial));
        QVERIFY(RecordFixtures::writeFile(dir.filePath(name), recordOf(frames)));
    }
    ExportQueue queue;
    FileWriteEchoView exporter(queue);
    QueuedSignalSpy tips(&exporter, &FileWriteEchoView::sigTipsCMD);
    QueuedSignalSpy failed(&exporter, &FileWriteEchoView::sigEvdTransformFailed);
    QueuedSignalSpy finished(&exporter, &FileWriteEchoView::sigEvdTransformFinished);
    exporter.fDBToEvd({ QUrl::fromLocalFile(dir.filePath(picked)).toString() });
    // The end comes last: every tip before it has arrived.
    QVERIFY(finished.wait(20000));
    QTRY_VERIFY_WITH_TIMEOUT(!queue.running(), 20000);
    QCOMPARE(failed.count(), 0);
    const QString evd = dir.filePath(QStringLiteral("run.evd"));
    QStringList texts;
    for (const auto &args : tips.calls)
        texts << args.at(0).toString();
    // The tips must match in number and order: the notice about the continuation if there is one,
    // then the start, then the end with the output path and frame count.
    QStringList wanted;
    if (!tip.isEmpty())
        wanted << tip;
    wanted << QStringLiteral("DB 转 evd 开始")
           << QStringLiteral("DB 转 evd 结束：%1（12 帧）").arg(evd);
    QCOMPARE(texts, wanted);
    const auto parsed = EvdFixtures::parse(RecordFixtures::readFile(evd));
    QVERIFY(parsed.ok);
    QCOMPARE(int(parsed.pings.size()), 12);
    // The continuation files must not get outputs of their own; all their frames belong in
    // run.evd.
    QCOMPARE(QDir(dir.path()).entryList({ QStringLiteral("*.evd") }), QStringList { "run.evd" });

    QProcess convert;
    // Only run.DB is passed, so the converter has to find run_1.DB and run_2.DB by itself to
    // produce the same 12 frames.
    convert.start(QStringLiteral(VV_CONVERT_PATH),
        { QStringLiteral("--to"), QStringLiteral("evd"), QStringLiteral("--out"), cliDir.path(),
            dir.filePath(QStringLiteral("run.DB")) });
    // Also returns false if the program could not be started, so a wrong path fails here and not
    // at the comparison.
    QVERIFY(convert.waitForFinished(30000));
    QCOMPARE(convert.exitCode(), 0);
    // Equal bytes require that the output does not depend on the directory, the time of writing or
    // the program that wrote it.
    QCOMPARE(RecordFixtures::readFile(cliDir.filePath(QStringLiteral("run.evd"))),
        RecordFixtures::readFile(evd));
}

// Supplies main with an application object, which the queued signals and timed waits rely on. The
// moc file is included below because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_MAIN(tst_EvdConversion)
#include "tst_EvdConversion.moc"
