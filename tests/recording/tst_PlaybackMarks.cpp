/*
 * Exercises bookmarks, marks in and out and clip export on small recordings that the tests write
 * themselves. Most tests feed PlaybackMarks through an InformationCenter: play() opens a recording
 * and waits for its frames, showFrame() sets the current one, and then a bookmark, mark or export
 * is requested. Results are read back from PlaybackMarks, the files on disk and the tips the hub
 * emits. The video and queue tests call ClipExport directly instead.
 */
#include "EvdFixtures.h"
#include "RecordFixtures.h"
#include "VideoProbe.h"
#include "core/InformationCenter.h"
#include "recording/BookmarkFile.h"
#include "recording/ClipExport.h"
#include "recording/ExportQueue.h"
#include "recording/PlaybackMarks.h"
#include "recording/VideoConversion.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

QByteArray frameRecords(uint32_t serial)
{
    EvdFixtures::Frame f;
    f.serial = serial;
    // The time follows from the serial, 100 per frame: serial 14 gives 1700000001400, the time
    // expected for the bookmark at index 3.
    f.utc = 1700000000000ull + serial * 100;
    return EvdFixtures::records(f);
}

// Frames numbered 11..20 (index 0..9).
QString writeRecording(const QString &path)
{
    QByteArray all;
    // The index is the serial less 11, so 14 is index 3. The two never coincide, so code that
    // mixes them up fails the comparisons.
    for (uint32_t s = 11; s <= 20; ++s)
        all += frameRecords(s);
    RecordFixtures::writeFile(path, all);
    return path;
}

QStringList tips(const QSignalSpy &spy)
{
    QStringList texts;
    for (const auto &args : spy)
        texts << args.at(0).toString();
    return texts;
}

} // namespace

class tst_PlaybackMarks : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test and each data row, so no mark or opened recording
    // carries over.
    void init()
    {
        m_hub = std::make_unique<InformationCenter>();
        m_marks = std::make_unique<PlaybackMarks>(*m_hub);
        QVERIFY(m_dir.isValid());
    }
    void cleanup()
    {
        // PlaybackMarks was built on a reference to the hub, so it has to go while the hub still
        // exists.
        m_marks.reset();
        m_hub.reset();
    }

    void bookmarkDuringPlaybackNamesItsFrame();
    void jumpsBetweenBookmarks_data();
    void jumpsBetweenBookmarks();
    void liveBookmarkGoesBesideTheRecording();
    void damagedFileKeepsPlaybackAndIsNotOverwritten();
    void bookmarkGoesIntoTheFileAsItIsNow_data();
    void bookmarkGoesIntoTheFileAsItIsNow();
    void exportsTheClipBetweenTheMarks();
    void exportsAVideoClip_data();
    void exportsAVideoClip();
    void failedExportSaysWhy();
    void clipWaitsBehindTheWindowsExport();

private:
    // Opens a recording as playback would and waits until its frames are read.
    bool play(const QString &path)
    {
        emit m_hub->sigReadFile(QUrl::fromLocalFile(path).toString());
        // The wait keeps handling events while it polls. After 5 seconds without frames it gives
        // false, so callers wrap play() in QVERIFY.
        return QTest::qWaitFor([this] { return m_marks->framesKnown(); }, 5000);
    }
    // The index travels as text in a signal, while number and time are values set on the hub.
    // Tests that depend on the index alone pass 0 for the other two.
    void showFrame(int index, uint32_t number, uint64_t time)
    {
        emit m_hub->sigCurFrame(QString::number(index));
        m_hub->setFrameSerialNum(number);
        m_hub->setUtcTime(time);
    }

    // init() does not renew this folder, so the tests that use it need file names of their own,
    // and rows sharing a name write its files anew.
    QTemporaryDir m_dir;
    std::unique_ptr<InformationCenter> m_hub;
    std::unique_ptr<PlaybackMarks> m_marks;
};

void tst_PlaybackMarks::bookmarkDuringPlaybackNamesItsFrame()
{
    const QString path = writeRecording(m_dir.filePath(QStringLiteral("p.DB")));
    QVERIFY(play(path));
    // The hub still shows an older frame: the mark takes the fed frame's own number and time.
    showFrame(3, 99, 5);
    // The hold pins index 3. Playback moves on to index 4 before the text is given, and the
    // bookmark must still land on 3.
    QVERIFY(m_marks->holdBookmarkFrame());
    showFrame(4, 15, 1700000001500ull);
    QVERIFY(m_marks->addBookmark(QStringLiteral(" wreck\n")));
    // Read back from disk: serial 14 and its time come from the recorded frame at index 3, not
    // from the hub's 99 and 5, and the text has lost its outer whitespace.
    const auto loaded = BookmarkFile::load(BookmarkFile::pathFor(path));
    QVERIFY(loaded.ok());
    QCOMPARE(loaded.marks,
        (std::vector<Bookmark> { { 3, 14, 1700000001400ull, QStringLiteral("wreck") } }));
    QCOMPARE(m_marks->bookmarkFrames(), (QVariantList { 3 }));
}

void tst_PlaybackMarks::jumpsBetweenBookmarks_data()
{
    // -1 means no bookmark on that side. With bookmarks at 2 and 6 the current frame itself does
    // not count: standing on 2 gives next 6 and no previous.
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("next");
    QTest::newRow("before all") << 0 << -1 << 2;
    QTest::newRow("on a mark") << 2 << -1 << 6;
    QTest::newRow("between") << 4 << 2 << 6;
    QTest::newRow("after all") << 9 << 6 << -1;
}

void tst_PlaybackMarks::jumpsBetweenBookmarks()
{
    QFETCH(int, current);
    QFETCH(int, previous);
    QFETCH(int, next);
    const QString path = writeRecording(m_dir.filePath(QStringLiteral("j.DB")));
    // Stored out of order, one with its index unknown: placed by number and time.
    QString error;
    // Serial 13 belongs to frame 13 - 11 = 2, so the frames come out ascending as 2 and 6 although
    // 6 is first in the file.
    QVERIFY(BookmarkFile::save(BookmarkFile::pathFor(path),
        { { 6, 17, 1700000001700ull, QString() }, { -1, 13, 1700000001300ull, QString() } },
        &error));
    QVERIFY(play(path));
    QCOMPARE(m_marks->bookmarkFrames(), (QVariantList { 2, 6 }));
    showFrame(current, 0, 0);
    QCOMPARE(m_marks->previousBookmark(), previous);
    QCOMPARE(m_marks->nextBookmark(), next);
}

void tst_PlaybackMarks::liveBookmarkGoesBesideTheRecording()
{
    const QString path = m_dir.filePath(QStringLiteral("live.DB"));
    emit m_hub->sigSaveFile(QUrl::fromLocalFile(path).toString());
    // A live mark has no frame index, so it is stored with -1 and the hub's current number and
    // time. The time is set once, so the second mark repeats it under serial 78.
    m_hub->setFrameSerialNum(77);
    m_hub->setUtcTime(1700000007700ull);
    QVERIFY(m_marks->addBookmark(QStringLiteral("first")));
    m_hub->setFrameSerialNum(78);
    QVERIFY(m_marks->addBookmark(QString()));
    QCOMPARE(BookmarkFile::load(BookmarkFile::pathFor(path)).marks,
        (std::vector<Bookmark> { { -1, 77, 1700000007700ull, QStringLiteral("first") },
            { -1, 78, 1700000007700ull, QString() } }));
    // Once the recording ends, nothing is shown to mark.
    m_hub->setIsSavingFile(true);
    m_hub->setIsSavingFile(false);
    QVERIFY(!m_marks->addBookmark(QStringLiteral("late")));
}

void tst_PlaybackMarks::damagedFileKeepsPlaybackAndIsNotOverwritten()
{
    const QString path = writeRecording(m_dir.filePath(QStringLiteral("d.DB")));
    const QString marks = BookmarkFile::pathFor(path);
    const QByteArray damaged("{\"format\": \"vantorviewer-marks\", \"marks\": [");
    QVERIFY(RecordFixtures::writeFile(marks, damaged));
    // The spy has to exist before play(), because the tip naming the damaged file comes while the
    // recording is being opened.
    QSignalSpy tipsSpy(m_hub.get(), &InformationCenter::sigTipsCMD);
    QVERIFY(play(path));
    QVERIFY2(tips(tipsSpy).join('\n').contains(marks), qPrintable(tips(tipsSpy).join('\n')));
    showFrame(1, 12, 1700000001200ull);
    QVERIFY(!m_marks->addBookmark(QStringLiteral("x")));
    QCOMPARE(RecordFixtures::readFile(marks), damaged);
    // Marks in and out still work: the clip does not need the bookmarks.
    m_marks->setMarkIn();
    QCOMPARE(m_marks->markIn(), 1);
}

void tst_PlaybackMarks::bookmarkGoesIntoTheFileAsItIsNow_data()
{
    QTest::addColumn<QString>("change"); // what happens to the file while the recording plays
    QTest::addColumn<bool>("added");
    QTest::addColumn<QVariantList>("frames"); // the bookmarks shown afterwards
    // A successful attempt adds 5 to what the file holds at that moment, so after a removal 5
    // stands alone and the earlier 1 does not return. A refused attempt leaves the shown list
    // empty, although 1 was there before.
    QTest::newRow("another viewer adds a mark") << "mark" << true << QVariantList { 1, 5, 7 };
    QTest::newRow("removed") << "remove" << true << QVariantList { 5 };
    QTest::newRow("damaged") << "damage" << false << QVariantList {};
    QTest::newRow("a link to nothing") << "dangling" << false << QVariantList {};
}

void tst_PlaybackMarks::bookmarkGoesIntoTheFileAsItIsNow()
{
    QFETCH(QString, change);
    QFETCH(bool, added);
    QFETCH(QVariantList, frames);
    const QString path = writeRecording(m_dir.filePath(QStringLiteral("c.DB")));
    const QString marks = BookmarkFile::pathFor(path);
    const Bookmark first { 1, 12, 1700000001200ull, QStringLiteral("first") };
    QString error;
    // Each row starts from an intact file with one mark. The change comes after play() has loaded
    // it, so memory and disk then differ.
    QVERIFY(BookmarkFile::save(marks, { first }, &error));
    QVERIFY(play(path));
    QCOMPARE(m_marks->bookmarkFrames(), (QVariantList { 1 }));

    const Bookmark other { 7, 18, 1700000001800ull, QStringLiteral("by hand") };
    const QByteArray damaged("{\"format\": \"vantorviewer-marks\", \"marks\": [");
    if (change == QLatin1String("mark")) {
        QVERIFY(BookmarkFile::save(marks, { first, other }, &error));
    } else if (change == QLatin1String("remove")) {
        QVERIFY(QFile::remove(marks));
    } else if (change == QLatin1String("damage")) {
        QVERIFY(RecordFixtures::writeFile(marks, damaged));
    } else {
        // The file has to go first, since a link cannot be created under a name already in use.
        QVERIFY(QFile::remove(marks));
        QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("gone.json")), marks));
    }
    QByteArray before;
    if (change != QLatin1String("dangling"))
        before = RecordFixtures::readFile(marks);

    QSignalSpy tipsSpy(m_hub.get(), &InformationCenter::sigTipsCMD);
    showFrame(5, 16, 1700000001600ull);
    QCOMPARE(m_marks->addBookmark(QStringLiteral("mine")), added);
    QCOMPARE(m_marks->bookmarkFrames(), frames);
    if (added) {
        std::vector<Bookmark> expected;
        if (change == QLatin1String("mark"))
            expected = { first, other };
        // The new mark is appended: in the first row the file holds indexes 1, 7, 5, whereas
        // bookmarkFrames() gives 1, 5, 7.
        expected.push_back({ 5, 16, 1700000001600ull, QStringLiteral("mine") });
        QCOMPARE(BookmarkFile::load(marks).marks, expected);
        return;
    }
    // Refused with the reason and what to do; the file is left as it is.
    const QString said = tips(tipsSpy).join('\n');
    QVERIFY2(said.contains(marks) && said.contains(QStringLiteral("修复或删除")), qPrintable(said));
    // Writing through the link would create gone.json, and replacing it would leave a plain file;
    // the two checks rule out both.
    if (change == QLatin1String("dangling")) {
        QVERIFY(QFileInfo(marks).isSymLink());
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("gone.json"))));
    } else {
        QCOMPARE(RecordFixtures::readFile(marks), before);
    }
}

void tst_PlaybackMarks::exportsTheClipBetweenTheMarks()
{
    const QString path = writeRecording(m_dir.filePath(QStringLiteral("e.DB")));
    QVERIFY(play(path));
    // Mark out may be set before mark in: 5 stays, because the later mark in at 2 does not lie
    // behind it.
    showFrame(5, 0, 0);
    m_marks->setMarkOut();
    showFrame(2, 0, 0);
    m_marks->setMarkIn();
    QCOMPARE(m_marks->markIn(), 2);
    QCOMPARE(m_marks->markOut(), 5);
    // Mark in after mark out drops mark out.
    showFrame(7, 0, 0);
    m_marks->setMarkIn();
    QCOMPARE(m_marks->markOut(), -1);
    showFrame(2, 0, 0);
    m_marks->setMarkIn();
    showFrame(5, 0, 0);
    m_marks->setMarkOut();

    QSignalSpy tipsSpy(m_hub.get(), &InformationCenter::sigTipsCMD);
    const QString target = m_dir.filePath(QStringLiteral("片段.DB"));
    QVERIFY(m_marks->exportClip(QUrl::fromLocalFile(target).toString()));
    QVERIFY(m_marks->exporting());
    QVERIFY(!m_marks->exportClip(QUrl::fromLocalFile(target).toString()));
    QTRY_VERIFY_WITH_TIMEOUT(!m_marks->exporting(), 10000);
    QCOMPARE(m_marks->exportProgress(), 1.0);
    QVERIFY2(tips(tipsSpy).last().endsWith(target), qPrintable(tips(tipsSpy).join('\n')));
    // Both ends belong to the clip: indexes 2 to 5 are serials 13 to 16, four frames, and their
    // bytes must arrive unchanged.
    QByteArray expected;
    for (uint32_t s = 13; s <= 16; ++s)
        expected += frameRecords(s);
    QCOMPARE(RecordFixtures::readFile(target), expected);
}

void tst_PlaybackMarks::exportsAVideoClip_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("codecName");
    QTest::newRow("h264") << QStringLiteral("h264") << QStringLiteral("h264");
    QTest::newRow("mp4v") << QStringLiteral("mp4v") << QStringLiteral("mpeg4");
}

void tst_PlaybackMarks::exportsAVideoClip()
{
    QFETCH(QString, choice);
    QFETCH(QString, codecName);
    const VideoCodec codec = *VideoCodec::parse(choice);
    // Each row gets a folder of its own, because the listing at the end must show just what this
    // export left behind.
    QTemporaryDir dir;
    const QString path = writeRecording(dir.filePath(QStringLiteral("v.DB")));
    const QString target = dir.filePath(QStringLiteral("v.mp4"));
    double last = 0;
    bool rising = true;
    const auto r = ClipExport::run(
        path, 3, 8, target, {}, codec,
        [&](double ratio, qint64) {
            // Equal ratios in a row are allowed; a single step back clears the flag for the rest
            // of the run.
            rising = rising && ratio >= last;
            last = ratio;
        },
        nullptr);
    QVERIFY2(r.ok, qPrintable(r.text));
    QCOMPARE(r.text, target);
    QVERIFY(rising);
    // Frames 3 to 8 with both ends included are 8 - 3 + 1 = 6.
    QCOMPARE(VideoConversion::frameCount(target), qint64(6));
    QVERIFY(!r.fellBack);
    // The codec chosen in the display settings is the one written.
    QCOMPARE(VideoProbe::stream(target).value(QStringLiteral("codec_name")), codecName);
    // Only the video is left: the staged record file is gone.
    QCOMPARE(
        QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot),
        (QStringList { QStringLiteral("v.DB"), QStringLiteral("v.mp4") }));
}

void tst_PlaybackMarks::failedExportSaysWhy()
{
    const QString path = writeRecording(m_dir.filePath(QStringLiteral("f.DB")));
    QVERIFY(play(path));
    QSignalSpy tipsSpy(m_hub.get(), &InformationCenter::sigTipsCMD);
    const QString target = m_dir.filePath(QStringLiteral("no such folder/clip.DB"));
    // The start is accepted although the folder is missing and no marks are set; the failure
    // arrives later, as a tip.
    QVERIFY(m_marks->exportClip(QUrl::fromLocalFile(target).toString()));
    QTRY_VERIFY_WITH_TIMEOUT(!m_marks->exporting(), 10000);
    QCOMPARE(tips(tipsSpy).last(),
        QStringLiteral("导出片段失败：cannot create ") + target
            + QStringLiteral(" (No such folder)"));
    QVERIFY(!QFileInfo::exists(target));
}

QTEST_MAIN(tst_PlaybackMarks)
// On the window's queue a clip waits for the export running there, shows
// on its bar, and is refused when another export already waits.
void tst_PlaybackMarks::clipWaitsBehindTheWindowsExport()
{
    const QString path = writeRecording(m_dir.filePath(QStringLiteral("q.DB")));
    ExportQueue queue;
    std::atomic_bool release { false };
    // This job occupies the queue until release is set, so the clip finds it busy whatever the
    // timing. It also ends once running turns false.
    QCOMPARE(queue.enqueue(QStringLiteral("evd"),
                 [&release](const ExportQueue::Progress &, const std::atomic_bool &running) {
                     while (!release.load() && running.load())
                         std::this_thread::sleep_for(std::chrono::milliseconds(2));
                 }),
        ExportQueue::Placed::Started);
    ClipExport clip;
    clip.setQueue(&queue);
    QSignalSpy finished(&clip, &ClipExport::sigFinished);
    const QString target = m_dir.filePath(QStringLiteral("q-clip.DB"));
    // True means accepted, not that writing has begun: the clip is still waiting here.
    QVERIFY(clip.start(path, 1, 2, target));
    QVERIFY(queue.waiting());
    QVERIFY(!clip.start(path, 1, 2, target)); // one clip at a time
    ClipExport other;
    other.setQueue(&queue);
    // The queue has room for one waiting export, and clip has taken it. The refused one must not
    // be left marked as busy.
    QVERIFY(!other.start(path, 1, 2, m_dir.filePath(QStringLiteral("other.DB"))));
    QVERIFY(!other.isBusy());
    QVERIFY(!QFileInfo::exists(target));
    release = true;
    QVERIFY(finished.wait(10000));
    // sigFinished carries the success flag and then a text, which is the target path on success
    // and is printed here on failure.
    QVERIFY2(finished.at(0).at(0).toBool(), qPrintable(finished.at(0).at(1).toString()));
    QCOMPARE(finished.at(0).at(1).toString(), target);
    // The queue may still count as running when sigFinished arrives, so this is polled instead of
    // checked once.
    QTRY_VERIFY(!queue.running());
}

#include "tst_PlaybackMarks.moc"
