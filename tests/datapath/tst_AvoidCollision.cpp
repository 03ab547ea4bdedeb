/*
 * Checks the text made from the obstacle targets that follow the image bytes in a sonar frame.
 * Each row describes a frame: the test writes a valid record behind filler bytes, may then falsify
 * the count or cut off the end, and passes the offset of the record as dataHeight. The rows with
 * damaged frames expect the whole targets that are still there, or none, and no read outside the
 * buffer.
 */
#include "datapath/AvoidCollision.h"
#include "sdk/ObstacleTargetRecord.h"

#include <QTest>

#include <cstring>
#include <vector>

using namespace KtForwardSDK;

class tst_AvoidCollision : public QObject {
    Q_OBJECT
private slots:
    void targetsToText_data();
    void targetsToText();
};

using Targets = QList<ObstacleTargetRecord::Target>;
// Lets Qt Test carry the target lists in a table column.
Q_DECLARE_METATYPE(ObstacleTargetRecord::Target)

void tst_AvoidCollision::targetsToText_data()
{
    QTest::addColumn<int>("imageBytes"); // bytes before the record
    QTest::addColumn<Targets>("targets"); // written into the record
    QTest::addColumn<int>("claimedCount"); // -1: the true count
    QTest::addColumn<int>("cutBytes"); // bytes missing at the end of the frame
    QTest::addColumn<int>("dataHeight"); // -1: imageBytes
    QTest::addColumn<QString>("expected");
    const Targets two { { 1.5f, -2.25f, 7 }, { 10.0f, 0.5f, 255 } };
    QTest::newRow("two targets") << 40 << two << -1 << 0 << -1 << "1.50,-2.25,7;10.00,0.50,255";
    QTest::newRow("no target") << 40 << Targets {} << -1 << 0 << -1 << "";
    // Distances are rounded to two decimals. A tiny negative value keeps its sign and gives -0.00.
    QTest::newRow("one target, rounded")
        << 0 << Targets { { -0.004f, 123.456f, 0 } } << -1 << 0 << -1 << "-0.00,123.46,0";
    // 65535 is the largest count the two-byte field can hold. The bytes present must limit the
    // loop, not the count.
    QTest::newRow("count 65535 in a short frame is cut to what is there")
        << 40 << two << 65535 << 0 << -1 << "1.50,-2.25,7;10.00,0.50,255";
    // The record has 21 bytes: 3 up to the first target and 9 for each target. Cutting 4 leaves
    // 17, which is one whole target and 5 bytes of the second.
    QTest::newRow("half a target at the end is dropped")
        << 40 << two << -1 << 4 << -1 << "1.50,-2.25,7";
    // Just 2 of the 21 record bytes remain, so the count, which takes up bytes 1 and 2, is not
    // complete.
    QTest::newRow("count cut off") << 40 << two << -1 << 19 << -1 << "";
    // 40 image bytes and the 21 of the record make 61, so the offset points just past the last
    // byte.
    QTest::newRow("dataHeight at the frame's end") << 40 << two << -1 << 0 << 61 << "";
    QTest::newRow("dataHeight beyond the frame") << 40 << two << -1 << 0 << 0x7fffffff << "";
}

void tst_AvoidCollision::targetsToText()
{
    QFETCH(int, imageBytes);
    QFETCH(Targets, targets);
    QFETCH(int, claimedCount);
    QFETCH(int, cutBytes);
    QFETCH(int, dataHeight);
    QFETCH(QString, expected);
    // The filler is not zero, so reading from a wrong offset does not look like an empty record.
    std::vector<uint8_t> frame(
        std::size_t(imageBytes) + ObstacleTargetRecord::recordSize(std::size_t(targets.size())),
        0xAB);
    ObstacleTargetRecord::write(
        frame.data() + imageBytes, targets.data(), uint16_t(targets.size()));
    if (claimedCount >= 0) {
        const uint16_t claimed = uint16_t(claimedCount);
        // Overwrites the count, which starts one byte into the record. memcpy is used because that
        // address need not be aligned for a 16-bit value.
        std::memcpy(frame.data() + imageBytes + 1, &claimed, 2);
    }
    // The frame ends exactly where its bytes end: a read past it is a fault under the sanitizer.
    std::vector<uint8_t> exact(frame.begin(), frame.end() - cutBytes);
    // By default the record starts right behind the image, so the offset is the number of image
    // bytes.
    const uint32_t height = uint32_t(dataHeight < 0 ? imageBytes : dataHeight);
    QCOMPARE(AvoidCollision::fTargetsToText(exact.data(), exact.size(), height), expected);
}

QTEST_APPLESS_MAIN(tst_AvoidCollision)
#include "tst_AvoidCollision.moc"
