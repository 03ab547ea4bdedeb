/*
 * Checks that shown frames are written to disk under their frame number and in the chosen format,
 * and that a failed write is reported. Each data row sets format and switch through setExport,
 * saves one indexed image per listed number, then compares the directory's contents with the
 * expected names. A second test blocks the output path with a plain file.
 */
#include "datapath/FrameImageSaver.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

class tst_FrameImageSaver : public QObject {
    Q_OBJECT
private slots:
    void savesShownFrames_data();
    void savesShownFrames();
    void unwritableDirectoryFails();
};

void tst_FrameImageSaver::savesShownFrames_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QList<uint>>("frames");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("png") << 0 << true << QList<uint> { 17, 18 }
                         << QStringList { QStringLiteral("17.png"), QStringLiteral("18.png") };
    QTest::newRow("jpeg") << 1 << true << QList<uint> { 17, 18 }
                          << QStringList { QStringLiteral("17.jpg"), QStringLiteral("18.jpg") };
    QTest::newRow("other index is jpeg")
        << 7 << true << QList<uint> { 3 } << QStringList { QStringLiteral("3.jpg") };
    QTest::newRow("off") << 0 << false << QList<uint> { 17 } << QStringList {};
    // The second save of number 5 must not replace the first, so it gets the suffix _1.
    QTest::newRow("number seen twice")
        << 0 << true << QList<uint> { 5, 5 }
        << QStringList { QStringLiteral("5.png"), QStringLiteral("5_1.png") };
}

void tst_FrameImageSaver::savesShownFrames()
{
    QFETCH(int, format);
    QFETCH(bool, on);
    QFETCH(QList<uint>, frames);
    QFETCH(QStringList, files);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("outImage"));
    FrameImageSaver saver;
    saver.setExport(format, on);
    QImage image(40, 30, QImage::Format_Indexed8);
    image.setColorCount(256);
    for (int i = 0; i < 256; ++i)
        image.setColor(i, qRgb(i, 255 - i, i / 2));
    image.fill(90);
    // The directory was not created beforehand, so the first save has to make it; with the switch
    // off, save returns false and the listing stays empty.
    for (uint frame : frames)
        QCOMPARE(saver.save(image, frame, out), on);
    QStringList found = QDir(out).entryList(QDir::Files);
    found.sort();
    QCOMPARE(found, files);
    for (const QString &name : files) {
        // Reading the file back proves that it decodes; only the size is compared, because JPEG
        // does not keep pixel values exactly.
        const QImage back(QDir(out).filePath(name));
        QCOMPARE(back.size(), image.size());
    }
}

void tst_FrameImageSaver::unwritableDirectoryFails()
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("outImage"));
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::WriteOnly)); // a file where the directory should be
    f.close();
    FrameImageSaver saver;
    saver.setExport(0, true);
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(!saver.save(image, 1, blocker));
}

QTEST_MAIN(tst_FrameImageSaver)
#include "tst_FrameImageSaver.moc"
