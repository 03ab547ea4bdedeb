/*
 * Drives RecordOpener and RecordHeaderCheck with files written to a temporary folder. The header
 * check is fed rows of good and damaged bytes and must answer with an empty text just for the good
 * ones. The opener is wired to an InformationCenter hub, and signal spies on that hub count
 * playback requests and tips, so the spies are created before the call that emits.
 */
#include "RecordFixtures.h"
#include "core/InformationCenter.h"
#include "recording/RecordHeaderCheck.h"
#include "recording/RecordOpener.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace RecordFixtures;

// Files handed to the viewer from outside: which ones are records, and that
// a record plays through the hub's playback request while anything else
// gets a tip.
class tst_RecordOpener : public QObject {
    Q_OBJECT
private slots:
    void check_data();
    void check();
    void recordPlays();
    void otherFileGetsATip();
    void fileBeforeTheHubWaits();

private:
    QString write(const QString &name, const QByteArray &bytes)
    {
        // An empty return means the write failed, which check() tests before it goes on.
        const QString path = m_dir.filePath(name);
        return writeFile(path, bytes) ? path : QString();
    }
    QTemporaryDir m_dir;
};

void tst_RecordOpener::check_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("record");
    const QByteArray good = join(frames({ { 1, 2 }, { 2, 2 } }));
    // Works on a copy, so each row differs from the good record in one byte and a refusal can be
    // put down to that byte.
    auto patched = [&good](int offset, char value) {
        QByteArray b = good;
        b[offset] = value;
        return b;
    };
    QTest::newRow("record") << good << true;
    QTest::newRow("partial tail") << good + QByteArray(100, '\x09') << true;
    // 256 bytes are the least the check accepts: the same file cut to 255 is refused two rows
    // below.
    QTest::newRow("header only") << good.left(256) << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("shorter than a header") << good.left(255) << false;
    // The explicit length of 16 keeps the closing null byte. The zeros bring the file to 416
    // bytes, so it is refused for its content and not for its size.
    QTest::newRow("database") << QByteArray("SQLite format 3\0", 16) + QByteArray(400, '\0')
                              << false;
    QTest::newRow("frame kind 6") << patched(0, 6) << false;
    QTest::newRow("sample code 4") << patched(1, 4) << false;
    QTest::newRow("no packets in frame") << patched(18, 0) << false;
    QTest::newRow("packet beyond frame") << patched(16, 2) << false;
    // 64 beams x 200 rows per packet: more than a packet holds.
    QTest::newRow("payload too long") << patched(12, char(200)) << false;
}

void tst_RecordOpener::check()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, record);
    const QString path = write(QStringLiteral("f.DB"), bytes);
    QVERIFY(!path.isEmpty());
    const QString problem = RecordHeaderCheck::problem(path);
    QVERIFY2(problem.isEmpty() == record, qPrintable(problem));
}

void tst_RecordOpener::recordPlays()
{
    // The space in the name has to survive the way into a URL string and back.
    const QString path = write(QStringLiteral("run one.DB"), join(frames({ { 1, 1 } })));
    InformationCenter hub;
    RecordOpener opener;
    opener.setHub(&hub);
    QSignalSpy reads(&hub, &InformationCenter::sigReadFile);
    QSignalSpy tips(&hub, &InformationCenter::sigTipsDialog);
    // The scene hands over file URLs, the command line plain paths.
    QVERIFY(opener.open(QUrl::fromLocalFile(path).toString()));
    QVERIFY(opener.open(path));
    QCOMPARE(reads.size(), 2);
    for (const auto &read : reads)
        QCOMPARE(QUrl(read[0].toString()).toLocalFile(), path);
    QCOMPARE(tips.size(), 0);
}

void tst_RecordOpener::otherFileGetsATip()
{
    const QString path = write(QStringLiteral("notes.DB"), QByteArray(6000, 'x'));
    InformationCenter hub;
    RecordOpener opener;
    opener.setHub(&hub);
    QSignalSpy reads(&hub, &InformationCenter::sigReadFile);
    QSignalSpy tips(&hub, &InformationCenter::sigTipsDialog);
    QVERIFY(!opener.open(path));
    QVERIFY(!opener.open(m_dir.filePath(QStringLiteral("missing.DB"))));
    QCOMPARE(reads.size(), 0);
    QCOMPARE(tips.size(), 2);
    QVERIFY(tips[0][1].toString().contains(path));
}

void tst_RecordOpener::fileBeforeTheHubWaits()
{
    const QString path = write(QStringLiteral("early.DB"), join(frames({ { 1, 1 } })));
    InformationCenter hub;
    RecordOpener opener;
    QSignalSpy reads(&hub, &InformationCenter::sigReadFile);
    // False although the file is a record: no playback request has gone out yet.
    QVERIFY(!opener.open(path));
    QCOMPARE(reads.size(), 0);
    opener.setHub(&hub);
    // No event loop runs in between, so setHub() itself must send the request that was held back.
    QCOMPARE(reads.size(), 1);
    QCOMPARE(QUrl(reads[0][0].toString()).toLocalFile(), path);
}

QTEST_GUILESS_MAIN(tst_RecordOpener)
#include "tst_RecordOpener.moc"
