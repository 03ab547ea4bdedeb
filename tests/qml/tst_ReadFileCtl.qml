import QtQuick
import QtTest
import "../../qmlsource/FunctionBtnContent"
import "../../qmlsource/CppClass"

// The playback bar: what it sends to playback through the hub, what it shows
// of the frames, and the keys while a file plays.
Item {
    id: c_root
    width: 800
    height: 600

    QtObject {
        id: c_hub
        property bool isReadingFile: true
        property var calls: []
        function sigPause(inPause) { calls = calls.concat(["pause:" + inPause]) }
        function sigGotoFrame(inFrame) { calls = calls.concat(["goto:" + inFrame]) }
        function sigReadFileRate(inRate) { calls = calls.concat(["rate:" + inRate]) }
        function sigStopReadFile() { calls = calls.concat(["stop"]) }
    }

    Component {
        id: c_barComponent
        ReadFileCtl {
            width: c_root.width
            height: 72
            y: c_root.height - height
            m_hub: c_hub
        }
    }

    // What the bar asks of the marks (PlaybackMarks): calls are recorded;
    // bookmarks stand at frames 2 and 7 of a file whose current frame is 4.
    QtObject {
        id: c_marks
        property int markIn: -1
        property int markOut: -1
        property var bookmarkFrames: [2, 7]
        property bool exporting: false
        property real exportProgress: 0
        property var calls: []
        function setMarkIn() { calls = calls.concat(["in"]) }
        function setMarkOut() { calls = calls.concat(["out"]) }
        function holdBookmarkFrame() { calls = calls.concat(["hold"]); return true }
        function addBookmark(inText) { calls = calls.concat(["add:" + inText]); return true }
        function previousBookmark() { return 2 }
        function nextBookmark() { return 7 }
        function exportClip(inUrl) { calls = calls.concat(["clip:" + inUrl]); return true }
    }

    Component {
        id: c_markedBarComponent
        ReadFileCtl {
            width: c_root.width
            height: 72
            y: c_root.height - height
            m_hub: c_hub
            m_marks: c_marks
        }
    }

    Component {
        id: c_hubComponent
        CppInformationCenter {}
    }

    TestCase {
        name: "ReadFileCtl"
        when: windowShown

        function init() {
            c_hub.calls = []
            c_hub.isReadingFile = true
        }

        function frameText(bar) {
            return findChild(bar, "c_frameText").text
        }

        // The clip dialog's answer: the folder it showed, the chosen format's
        // suffix unless the name ends in one, other dots part of the name.
        function test_clipNameFromTheDialog_data() {
            return [
                { tag: "dot in the name", file: "file:///home/op/site.B", filter: 0,
                  calls: ["clip:file:///data/rec/site.B.DB"] },
                { tag: "as video", file: "file:///home/op/site.B", filter: 1,
                  calls: ["clip:file:///data/rec/site.B.mp4"] },
                { tag: "named as video", file: "file:///data/rec/site.mp4", filter: 0,
                  calls: ["clip:file:///data/rec/site.mp4"] },
                { tag: "no name", file: "", filter: 0, calls: [] }
            ]
        }
        function test_clipNameFromTheDialog(data) {
            var bar = createTemporaryObject(c_markedBarComponent, c_root)
            c_marks.calls = []
            bar.f_exportClipTo("file:///data/rec", data.file, data.filter)
            compare(c_marks.calls, data.calls)
        }

        function test_frameCountAndCurrentFrame() {
            var bar = createTemporaryObject(c_barComponent, c_root)
            bar.f_startFile()
            compare(frameText(bar), "索引中 0%")
            bar.f_setIndexProgress(0.5)
            compare(frameText(bar), "索引中 50%")
            bar.setSliderLength("41")
            compare(bar.totalFrame, 41)
            bar.f_setCurrentFrame("7")
            // Frame index 7 of indices 0..41: the eighth of 42 frames.
            compare(frameText(bar), "8 / 42")
        }

        // A file without frames offers none: nothing to seek or step to.
        function test_noFrames() {
            var bar = createTemporaryObject(c_barComponent, c_root)
            bar.setSliderLength("-1")
            compare(frameText(bar), "文件中没有帧")
            bar.f_pause()
            c_hub.calls = []
            bar.f_step(1)
            bar.f_goto(0)
            compare(c_hub.calls, [])
        }

        function test_stepSendsPauseThenFrame_data() {
            return [
                { tag: "next", current: 4, delta: 1, expected: ["pause:true", "goto:5"] },
                { tag: "previous", current: 4, delta: -1, expected: ["pause:true", "goto:3"] },
                // Playback wraps: the bar only asks.
                { tag: "before the first", current: 0, delta: -1, expected: ["pause:true", "goto:-1"] }
            ]
        }
        function test_stepSendsPauseThenFrame(data) {
            var bar = createTemporaryObject(c_barComponent, c_root)
            bar.setSliderLength("9")
            bar.f_setCurrentFrame(String(data.current))
            bar.f_step(data.delta)
            compare(c_hub.calls, data.expected)
            verify(bar.m_pause)
        }

        function test_speedSteps() {
            var bar = createTemporaryObject(c_barComponent, c_root)
            for (var i = 0; i < 5; ++i)
                bar.f_nextSpeed()
            compare(c_hub.calls, ["rate:2", "rate:4", "rate:0.25", "rate:0.5", "rate:1"])
        }

        function test_closeStopsPlayback() {
            var bar = createTemporaryObject(c_barComponent, c_root)
            bar.setSliderLength("9")
            waitForRendering(bar)
            mouseClick(findChild(bar, "c_closeBtn"))
            compare(c_hub.calls, ["stop"])
        }

        function test_pauseOrNotToggles() {
            var bar = createTemporaryObject(c_barComponent, c_root)
            bar.f_pauseOrNot()
            bar.f_pauseOrNot()
            compare(c_hub.calls, ["pause:true", "pause:false"])
        }

        function test_keys_data() {
            return [
                { tag: "space pauses", key: Qt.Key_Space, paused: false, expected: ["pause:true"] },
                { tag: "space resumes", key: Qt.Key_Space, paused: true, expected: ["pause:false"] },
                { tag: "right while paused", key: Qt.Key_Right, paused: true, expected: ["pause:true", "goto:4"] },
                { tag: "left while paused", key: Qt.Key_Left, paused: true, expected: ["pause:true", "goto:2"] },
                { tag: "right while playing", key: Qt.Key_Right, paused: false, expected: [] },
                { tag: "up", key: Qt.Key_Up, paused: false, expected: ["rate:2"] },
                { tag: "down", key: Qt.Key_Down, paused: false, expected: ["rate:0.5"] },
                { tag: "home", key: Qt.Key_Home, paused: false, expected: ["pause:true", "goto:0"] },
                { tag: "end", key: Qt.Key_End, paused: false, expected: ["pause:true", "goto:9"] },
                { tag: "escape", key: Qt.Key_Escape, paused: false, expected: ["stop"] }
            ]
        }
        function test_keys(data) {
            var bar = createTemporaryObject(c_barComponent, c_root)
            bar.setSliderLength("9")
            bar.f_setCurrentFrame("3")
            if (data.paused)
                bar.f_pause()
            c_hub.calls = []
            keyClick(data.key)
            compare(c_hub.calls, data.expected)
        }

        // Without a file playing the keys belong to the rest of the window.
        function test_keysIdleWithoutPlayback() {
            c_hub.isReadingFile = false
            var bar = createTemporaryObject(c_barComponent, c_root)
            bar.setSliderLength("9")
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Home)
            compare(c_hub.calls, [])
        }

        // The hub's glue: the bar shows while a file plays and follows playback's reports.
        function test_hubGlue() {
            var bar = createTemporaryObject(c_barComponent, c_root)
            bar.visible = false
            var hub = createTemporaryObject(c_hubComponent, c_root, { m_readFileCtl: bar })
            hub.isReadingFile = true
            verify(bar.visible)
            compare(bar.m_indexProgress, 0)
            hub.sigReadFileProgress(1)
            hub.sigTotalFrame("12")
            hub.sigCurFrame("5")
            compare(bar.totalFrame, 12)
            compare(frameText(bar), "6 / 13")
            hub.isReadingFile = false
            verify(!bar.visible)
        }
    
        function markedBar() {
            c_marks.calls = []
            c_marks.markIn = -1
            c_marks.markOut = -1
            var bar = createTemporaryObject(c_markedBarComponent, c_root)
            bar.setSliderLength("9")
            bar.f_setCurrentFrame("4")
            c_hub.calls = []
            return bar
        }

        function test_markKeys_data() {
            return [
                { tag: "I marks in", key: Qt.Key_I, marks: ["in"], hub: [] },
                { tag: "O marks out", key: Qt.Key_O, marks: ["out"], hub: [] },
                { tag: "[ goes to the previous bookmark", key: Qt.Key_BracketLeft, marks: [], hub: ["pause:true", "goto:2"] },
                { tag: "] goes to the next bookmark", key: Qt.Key_BracketRight, marks: [], hub: ["pause:true", "goto:7"] }
            ]
        }
        function test_markKeys(data) {
            markedBar()
            keyClick(data.key)
            compare(c_marks.calls, data.marks)
            compare(c_hub.calls, data.hub)
        }

        // B takes the frame at once; the text follows. While the text field
        // has the focus the letters are text, not marks.
        function test_bookmarkWithText() {
            var bar = markedBar()
            keyClick(Qt.Key_B)
            var popup = findChild(bar, "c_bookmarkPopup")
            tryVerify(function() { return popup.opened })
            compare(c_marks.calls, ["hold"])
            keyClick(Qt.Key_I)
            keyClick(Qt.Key_O)
            keyClick(Qt.Key_B)
            keyClick(Qt.Key_BracketLeft)
            keyClick(Qt.Key_Return)
            compare(c_marks.calls, ["hold", "add:iob["])
            compare(c_hub.calls, [])
            verify(!popup.opened)
        }

        // Escape drops the bookmark and leaves the playback alone.
        function test_bookmarkDropped() {
            var bar = markedBar()
            keyClick(Qt.Key_B)
            var popup = findChild(bar, "c_bookmarkPopup")
            tryVerify(function() { return popup.opened })
            keyClick(Qt.Key_Escape)
            tryVerify(function() { return !popup.opened })
            compare(c_marks.calls, ["hold"])
            compare(c_hub.calls, [])
        }

        function test_ticksAndClipBand() {
            var bar = markedBar()
            var ticks = findChild(bar, "c_bookmarkTicks")
            compare(ticks.count, 2)
            // Frame 7 of 0..9 lies at 7/9 of the track.
            verify(ticks.itemAt(1).x > ticks.itemAt(0).x)
            var band = findChild(bar, "c_clipBand")
            verify(!band.visible)
            c_marks.markIn = 3
            verify(band.visible)
            // Open at the end: the band runs to the last frame.
            compare(Math.round(band.x + band.width), Math.round(band.parent.width))
            c_marks.markOut = 6
            fuzzyCompare(band.width, band.parent.width * 3 / 9, 1)
        }
    }
}
