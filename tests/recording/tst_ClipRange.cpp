/*
 * Checks how the two ends of a clip are read from text and turned into frame indices, and how
 * stored bookmarks find their frames again. A text passes through parse, which yields a frame, a
 * time or a mark; select then resolves both ends against the frame times and the marks into a
 * first and a last index, both included. An end left out stands for the recording's own start or
 * end. The frames are made up in memory, so neither files nor tools are involved.
 */
#include "recording/BookmarkPlacement.h"
#include "recording/ClipRange.h"

#include <QTest>

namespace {

// Ten frames numbered 101..110, 100 ms apart, starting at a wall-clock time.
std::vector<TimelineFrame> tenFrames(uint64_t start = 1700000000000ull)
{
    std::vector<TimelineFrame> frames;
    // With start 0 each frame gets time 0, which select reports as carrying no time. Otherwise
    // frame i lies i * 100 ms after the start, so the last one is at 900 ms, the 0:00.900 of the
    // messages below.
    for (uint32_t i = 0; i < 10; ++i)
        frames.push_back(TimelineFrame { 101 + i, start == 0 ? 0 : start + i * 100 });
    return frames;
}

// Number and time are copied from the timed frames: markAt(2) has index 2, number 103 and the
// start time plus 200 ms. The index must be 0 to 9, since the vector access is unchecked.
Bookmark markAt(int64_t index)
{
    const auto frames = tenFrames();
    return Bookmark { index, frames[std::size_t(index)].number, frames[std::size_t(index)].timeMs,
        QString() };
}

} // namespace

class tst_ClipRange : public QObject {
    Q_OBJECT
private slots:
    void parses_data();
    void parses();
    void selects_data();
    void selects();
    void placesMarksByNumberAndTime_data();
    void placesMarksByNumberAndTime();
};

void tst_ClipRange::parses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("kind");
    // The unit follows the kind: an index counted from 0, milliseconds, or a bookmark counted from
    // 1. In rows that fail, kind and value are fillers that the test does not compare.
    QTest::addColumn<qlonglong>("value");

    QTest::newRow("frame") << "#120" << true << int(ClipRange::End::Frame) << 120ll;
    QTest::newRow("frame 0") << "#0" << true << int(ClipRange::End::Frame) << 0ll;
    QTest::newRow("m:ss.f") << "1:05.5" << true << int(ClipRange::End::Time) << 65500ll;
    // Seconds standing alone may pass 59, so 65.25 gives 65250; after a colon they may not, as the
    // "seconds 60" row shows.
    QTest::newRow("seconds") << "65.25" << true << int(ClipRange::End::Time) << 65250ll;
    // 3600000 + 60000 + 5000 + 125 = 3665125 ms.
    QTest::newRow("h:mm:ss.fff") << "1:01:05.125" << true << int(ClipRange::End::Time) << 3665125ll;
    QTest::newRow("mark") << "mark:2" << true << int(ClipRange::End::Mark) << 2ll;
    QTest::newRow("spaces kept out") << " #7 " << true << int(ClipRange::End::Frame) << 7ll;
    QTest::newRow("mark 0") << "mark:0" << false << 0 << 0ll;
    QTest::newRow("negative frame") << "#-1" << false << 0 << 0ll;
    QTest::newRow("seconds 60") << "1:60" << false << 0 << 0ll;
    QTest::newRow("minutes 60") << "1:60:00" << false << 0 << 0ll;
    // Three decimals reach a millisecond, the finest step a value can hold, so a fourth is refused
    // rather than rounded.
    QTest::newRow("four decimals") << "1.0001" << false << 0 << 0ll;
    QTest::newRow("word") << "start" << false << 0 << 0ll;
    QTest::newRow("empty") << "" << false << 0 << 0ll;
    // Twenty nines exceed even an unsigned 64-bit integer; the overflow must be an error and not a
    // wrapped index.
    QTest::newRow("huge frame") << "#99999999999999999999" << false << 0 << 0ll;
}

void tst_ClipRange::parses()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, kind);
    QFETCH(qlonglong, value);
    QString error;
    const auto end = ClipRange::parse(text, &error);
    QCOMPARE(end.has_value(), ok);
    // The result is empty here and must not be dereferenced, so the test ends once a message is
    // known to be there.
    if (!ok) {
        QVERIFY(!error.isEmpty());
        return;
    }
    QCOMPARE(int(end->kind), kind);
    QCOMPARE(qlonglong(end->value), value);
}

void tst_ClipRange::selects_data()
{
    // An empty from or until means that the end is not given. When error is filled, the whole
    // message is compared and first and last are ignored.
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("until");
    QTest::addColumn<bool>("timed");
    QTest::addColumn<qlonglong>("first");
    QTest::addColumn<qlonglong>("last");
    QTest::addColumn<QString>("error");

    // Marks sit at frames 2, 5 and 9 (mark:1, mark:2, mark:3).
    QTest::newRow("whole") << ""
                           << "" << true << 0ll << 9ll << "";
    QTest::newRow("indices, ends included") << "#2"
                                            << "#4" << true << 2ll << 4ll << "";
    QTest::newRow("one frame") << "#9"
                               << "#9" << true << 9ll << 9ll << "";
    QTest::newRow("only from") << "#7"
                               << "" << true << 7ll << 9ll << "";
    QTest::newRow("only until") << ""
                                << "#0" << true << 0ll << 0ll << "";
    QTest::newRow("times on frames") << "0.2"
                                     << "0:00.5" << true << 2ll << 5ll << "";
    // A time between frames moves inwards: 250 ms goes up to frame 3 at 300 ms and 550 ms goes
    // down to frame 5 at 500 ms, so no frame outside the times gets in.
    QTest::newRow("times between frames") << "0.25"
                                          << "0.55" << true << 3ll << 5ll << "";
    QTest::newRow("time to the end") << "0"
                                     << "0.9" << true << 0ll << 9ll << "";
    QTest::newRow("marks") << "mark:1"
                           << "mark:2" << true << 2ll << 5ll << "";
    QTest::newRow("mixed") << "mark:2"
                           << "#9" << true << 5ll << 9ll << "";
    QTest::newRow("frame out of range")
        << "#10"
        << "" << true << 0ll << 0ll << "#10: the recording's last frame is #9";
    QTest::newRow("until out of range")
        << "#0"
        << "#25" << true << 0ll << 0ll << "#25: the recording's last frame is #9";
    QTest::newRow("time out of range")
        << "0.95"
        << "" << true << 0ll << 0ll << "0.95: the recording's last frame is at 0:00.900";
    // An end past the last frame is refused, not cut back to it.
    QTest::newRow("until time out of range")
        << ""
        << "1:00" << true << 0ll << 0ll << "1:00: the recording's last frame is at 0:00.900";
    QTest::newRow("mark out of range")
        << "mark:4"
        << "" << true << 0ll << 0ll << "mark:4: the recording has bookmarks 1 to 3";
    QTest::newRow("reversed indices")
        << "#5"
        << "#4" << true << 0ll << 0ll << "the clip would end at frame #4, before it begins at #5";
    // The message names the frames the marks resolve to: mark:3 sits at #9 and mark:1 at #2.
    QTest::newRow("reversed marks") << "mark:3"
                                    << "mark:1" << true << 0ll << 0ll
                                    << "the clip would end at frame #2, before it begins at #9";
    // The times are in order, yet 210 ms goes up to frame 3 and 290 ms down to frame 2, so no
    // frame lies between them and the range comes out reversed.
    QTest::newRow("no frame between times")
        << "0.21"
        << "0.29" << true << 0ll << 0ll << "the clip would end at frame #2, before it begins at #3";
    QTest::newRow("untimed frames by index") << "#1"
                                             << "#3" << false << 1ll << 3ll << "";
    QTest::newRow("untimed frames by time") << "0.1"
                                            << "" << false << 0ll << 0ll
                                            << "0.1: the recording's frames carry no time; "
                                               "choose frames by index (#N) instead";
}

void tst_ClipRange::selects()
{
    QFETCH(QString, from);
    QFETCH(QString, until);
    QFETCH(bool, timed);
    QFETCH(qlonglong, first);
    QFETCH(qlonglong, last);
    QFETCH(QString, error);
    // A row whose text does not parse is a mistake in the table, so it stops the run instead of
    // passing for an error from select.
    const auto end = [](const QString &text) -> std::optional<ClipRange::End> {
        if (text.isEmpty())
            return std::nullopt;
        QString problem;
        auto e = ClipRange::parse(text, &problem);
        if (!e)
            qFatal("fixture end %s does not parse", qPrintable(text));
        return e;
    };
    // The marks keep their times even when the frames are untimed; the untimed rows do not use
    // them.
    const std::vector<Bookmark> marks { markAt(2), markAt(5), markAt(9) };
    const auto s
        = ClipRange::select(end(from), end(until), tenFrames(timed ? 1700000000000ull : 0), marks);
    QCOMPARE(s.error, error);
    if (!error.isEmpty())
        return;
    QCOMPARE(qlonglong(s.first), first);
    QCOMPARE(qlonglong(s.last), last);
}

void tst_ClipRange::placesMarksByNumberAndTime_data()
{
    QTest::addColumn<qlonglong>("storedIndex");
    QTest::addColumn<uint>("number");
    QTest::addColumn<qlonglong>("placedIndex"); // -1: unplaced

    QTest::newRow("index fits") << 4ll << 105u << 4ll;
    QTest::newRow("index unknown (set while recording)") << -1ll << 108u << 7ll;
    // Index 2 holds number 103, so the stored index is wrong and the mark has to go to number 106
    // at index 5.
    QTest::newRow("index stale") << 2ll << 106u << 5ll;
    // The index lies outside the ten frames, so it must be checked before it is used to look one
    // up.
    QTest::newRow("index beyond the end") << 50ll << 110u << 9ll;
    QTest::newRow("no such frame") << 3ll << 500u << -1ll;
}

void tst_ClipRange::placesMarksByNumberAndTime()
{
    QFETCH(qlonglong, storedIndex);
    QFETCH(uint, number);
    QFETCH(qlonglong, placedIndex);
    const auto frames = tenFrames();
    // Number 500 has no frame to take a time from; 5 is a time that none of the frames has.
    const uint64_t time = number >= 101 && number <= 110 ? frames[number - 101].timeMs : 5;
    const Bookmark mark { storedIndex, number, time, QStringLiteral("x") };
    // A frame with the same number but another time (a restarted head) must not take it.
    auto withTwin = frames;
    // Placed at the front, the twin comes first in a search by number and also moves the real
    // frames up by one. A mark stored with index 4 now belongs at 5, so a correct index has turned
    // stale as well.
    withTwin.insert(withTwin.begin(), TimelineFrame { number, time + 1 });
    const auto r = BookmarkPlacement::place({ mark }, frames);
    // A mark without a frame must turn up in unplaced rather than vanish.
    if (placedIndex < 0) {
        QCOMPARE(r.placed.size(), std::size_t(0));
        QCOMPARE(r.unplaced.size(), std::size_t(1));
        return;
    }
    QCOMPARE(r.unplaced.size(), std::size_t(0));
    QCOMPARE(r.placed.size(), std::size_t(1));
    QCOMPARE(qlonglong(r.placed[0].frameIndex), placedIndex);
    QCOMPARE(r.placed[0].text, QStringLiteral("x"));
    const auto shifted = BookmarkPlacement::place({ mark }, withTwin);
    QCOMPARE(shifted.placed.size(), std::size_t(1));
    QCOMPARE(qlonglong(shifted.placed[0].frameIndex), placedIndex + 1);
}

QTEST_GUILESS_MAIN(tst_ClipRange)
#include "tst_ClipRange.moc"
