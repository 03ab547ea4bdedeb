/*
 * Plays the loss and return of the head during a recording and checks which bookmarks end up in
 * the recording's bookmark file. Each data row is a list of steps, small functions that set values
 * on an InformationCenter; the test connects a RecordingGapMark to that hub, starts a recording,
 * runs the steps in order and reads the bookmarks back from disk. The steps touch nothing but the
 * hub, so their order within a row is the whole scenario.
 */
#include "core/InformationCenter.h"
#include "recording/Bookmark.h"
#include "recording/BookmarkFile.h"
#include "recording/PlaybackMarks.h"
#include "recording/RecordingGapMark.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>
#include <vector>

// The bookmark of a recording whose head went away and came back: set once,
// at the first frame after the return, and only while recording.
class tst_RecordingGapMark : public QObject {
    Q_OBJECT
private slots:
    void markedAtTheFirstFrameAfterTheReturn_data();
    void markedAtTheFirstFrameAfterTheReturn();
};

namespace {
using Step = std::function<void(InformationCenter &)>;

void frame(InformationCenter &hub, uint32_t number, uint64_t timeMs)
{
    hub.setFrameSerialNum(number);
    hub.setUtcTime(timeMs);
}
} // namespace

// addColumn and QFETCH pass values through Qt's metatype system, so both vector types are declared
// at global scope before a column uses them.
Q_DECLARE_METATYPE(std::vector<Step>)
Q_DECLARE_METATYPE(std::vector<Bookmark>)

void tst_RecordingGapMark::markedAtTheFirstFrameAfterTheReturn_data()
{
    QTest::addColumn<std::vector<Step>>("steps");
    QTest::addColumn<std::vector<Bookmark>>("marks");
    const QString text = QLatin1String(RecordingGapMark::kText);
    const Step lose = [](InformationCenter &h) { h.setHeadLost(true); };
    const Step back = [](InformationCenter &h) { h.setHeadLost(false); };
    const Step stop = [](InformationCenter &h) { h.setIsSavingFile(false); };
    // A connect clears the frame's values before the head's first frame.
    const Step cleared = [](InformationCenter &h) { frame(h, 0, 0); };
    // The frame with number 0 and time 0 after the return must not take the bookmark, and frame 2
    // must not add another: one mark with number 1 and time 1700000009000 remains.
    QTest::newRow("lost and back") << std::vector<Step> { lose, back, cleared,
        [](InformationCenter &h) { frame(h, 1, 1700000009000ull); },
        [](InformationCenter &h) { frame(h, 2, 1700000009100ull); } }
                                   << std::vector<Bookmark> { { -1, 1, 1700000009000ull, text } };
    QTest::newRow("twice") << std::vector<Step> { lose, back,
        [](InformationCenter &h) { frame(h, 1, 1700000009000ull); }, lose, back,
        [](InformationCenter &h) { frame(h, 1, 1700000019000ull); } }
                           << std::vector<Bookmark> { { -1, 1, 1700000009000ull, text },
                                  { -1, 1, 1700000019000ull, text } };
    QTest::newRow("still lost") << std::vector<Step> { lose,
        [](InformationCenter &h) { frame(h, 9, 1700000009000ull); } }
                                << std::vector<Bookmark> {};
    QTest::newRow("recording ended meanwhile") << std::vector<Step> { lose, stop, back,
        [](InformationCenter &h) { frame(h, 1, 1700000009000ull); } }
                                               << std::vector<Bookmark> {};
}

void tst_RecordingGapMark::markedAtTheFirstFrameAfterTheReturn()
{
    QFETCH(std::vector<Step>, steps);
    QFETCH(std::vector<Bookmark>, marks);
    QTemporaryDir dir;
    InformationCenter hub;
    PlaybackMarks playbackMarks(hub);
    RecordingGapMark gapMark(hub, playbackMarks);
    const QString path = dir.filePath(QStringLiteral("dive.DB"));
    emit hub.sigSaveFile(QUrl::fromLocalFile(path).toString());
    hub.setIsSavingFile(true);
    // Frame 500 is current when the steps begin, so a mark made from the values held at the loss
    // would carry 500 instead of the expected 1.
    frame(hub, 500, 1700000001000ull);
    for (const Step &step : steps)
        step(hub);
    QCOMPARE(BookmarkFile::load(BookmarkFile::pathFor(path)).marks, marks);
}

QTEST_GUILESS_MAIN(tst_RecordingGapMark)
#include "tst_RecordingGapMark.moc"
