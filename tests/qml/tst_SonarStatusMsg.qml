import QtQuick
import QtTest
import "../../qmlsource"

TestCase {
    name: "SonarStatusMsg"
    when: windowShown
    // A test case is hidden by default, and so would be every box in it.
    visible: true
    width: 600
    height: 400

    // The hub's properties that the status box reads.
    component FakeHub: QtObject {
        property string deviceName: "VTSIM-720"
        property string dstIp: "10.77.0.2"
        property bool isReadingFile: false
        property int frameSerialNum: 7
        property int statusFrameSerialNum: 7
        property int m_userStatus: 2
        property int packType: 0
        property bool sumDemodulation: false
        property int sumPointValue: 0
        property double utcTime: 0
        property double statusUtcTime: 1797515860000
        property string linkHealthLine: ""
        property string linkHealthTable: ""
        property bool hasFrame: true
        property string lossText: ""
        property string recordingBadge: ""
        property bool recordingSpaceLow: false
    }

    Component {
        id: c_boxComponent
        SonarStatusMsg {}
    }
    Component {
        id: c_hubComponent
        FakeHub {}
    }

    function linkLine(box) {
        return findChild(box, "c_linkHealthLine")
    }

    // The line shows at every level, and only while something was lost.
    function test_linkLine_data() {
        return [
            { tag: "nothing lost, standard level", level: 2, line: "", visible: false },
            { tag: "loss, standard level", level: 2, line: "丢包 0.8%", visible: true },
            { tag: "loss, special level", level: 1, line: "丢包 0.8%", visible: true },
            { tag: "loss, developer level", level: 0, line: "丢包 12%  跳帧 3", visible: true }
        ]
    }
    function test_linkLine(data) {
        var hub = createTemporaryObject(c_hubComponent, this)
        hub.m_userStatus = data.level
        hub.linkHealthLine = data.line
        var box = createTemporaryObject(c_boxComponent, this, { m_hub: hub })
        var line = linkLine(box)
        verify(line)
        compare(line.visible, data.visible)
        compare(line.text, data.line)
    }

    // Before the first frame (and after a playback) the box shows no number
    // or time rather than frame 0 of 1970.
    function test_frameAndTimeBeforeTheFirstFrame_data() {
        return [
            { tag: "no frame yet", hasFrame: false, frame: "帧号：—", time: "—" },
            { tag: "a frame", hasFrame: true, frame: "帧号：7", time: "2026-12-17 13:57:40 UTC" }
        ]
    }
    function test_frameAndTimeBeforeTheFirstFrame(data) {
        var hub = createTemporaryObject(c_hubComponent, this, { hasFrame: data.hasFrame })
        var box = createTemporaryObject(c_boxComponent, this, { m_hub: hub })
        compare(findChild(box, "c_frameLine").text, data.frame)
        compare(findChild(box, "c_timeLine").text, data.time)
    }

    // The frame time follows the display setting at once, the zone named in
    // the text and in the tool tip.
    function test_timeFollowsTheDisplayZone_data() {
        return [
            { tag: "UTC", zone: 1, time: "2026-12-17 13:57:40 UTC", tip: "时间以UTC显示" },
            { tag: "UTC+8", zone: 2, time: "2026-12-17 21:57:40 UTC+8", tip: "时间以UTC+8显示" }
        ]
    }
    function test_timeFollowsTheDisplayZone(data) {
        var hub = createTemporaryObject(c_hubComponent, this)
        var box = createTemporaryObject(c_boxComponent, this, { m_hub: hub })
        var line = findChild(box, "c_timeLine")
        c_timeDisplay.zone = data.zone
        var text = line.text
        var tip = line.m_zoneText
        c_timeDisplay.zone = 1
        compare(text, data.time)
        compare(tip, data.tip)
        compare(line.text, "2026-12-17 13:57:40 UTC")
    }

    // The loss of data or of the head, and the recording badge, each on a
    // line of its own that shows only while there is something to say.
    function test_lossAndBadgeLines_data() {
        return [
            { tag: "no data", name: "c_lossLine", property: "lossText", text: "无数据" },
            { tag: "head lost", name: "c_lossLine", property: "lossText", text: "声纳已断开" },
            { tag: "recording", name: "c_recordingBadge", property: "recordingBadge",
              text: "● 01:23  1.5 MiB  run_1.DB" }
        ]
    }
    function test_lossAndBadgeLines(data) {
        var hub = createTemporaryObject(c_hubComponent, this)
        var box = createTemporaryObject(c_boxComponent, this, { m_hub: hub })
        var line = findChild(box, data.name)
        verify(line)
        verify(!line.visible)
        var before = box.height
        hub[data.property] = data.text
        verify(line.visible)
        compare(line.text, data.text)
        tryVerify(function() { return box.height > before })
        hub[data.property] = ""
        verify(!line.visible)
    }

    // The badge turns amber while the free space lasts under ten minutes.
    function test_badgeTurnsAmberWhenSpaceRunsShort() {
        var hub = createTemporaryObject(c_hubComponent, this)
        var box = createTemporaryObject(c_boxComponent, this, { m_hub: hub })
        var badge = findChild(box, "c_recordingBadge")
        hub.recordingBadge = "● 01:23  1.5 MiB  run_1.DB  剩余 20.0 MiB，可录 09:59"
        compare(badge.color, Qt.color("#ff6060"))
        hub.recordingSpaceLow = true
        compare(badge.color, Qt.color("#ffb000"))
        hub.recordingSpaceLow = false
        compare(badge.color, Qt.color("#ff6060"))
    }

    function test_lineFollowsTheHub() {
        var hub = createTemporaryObject(c_hubComponent, this)
        var box = createTemporaryObject(c_boxComponent, this, { m_hub: hub })
        var before = box.height
        hub.linkHealthLine = "丢包 0.8%"
        verify(linkLine(box).visible)
        tryVerify(function() { return box.height > before })
        hub.linkHealthLine = ""
        verify(!linkLine(box).visible)
        tryCompare(box, "height", before)
    }

    // The full table is the box's tool tip while the pointer rests on it.
    function test_toolTip() {
        var hub = createTemporaryObject(c_hubComponent, this)
        hub.linkHealthTable = "链路状态（最近 10 秒 / 累计）\n缺失包: 2 / 2"
        // Hidden until connected, as in the window.
        var box = createTemporaryObject(c_boxComponent, this, { m_hub: hub, visible: false })
        wait(50)
        box.visible = true
        waitForRendering(box)
        mouseMove(box, box.width / 2, box.height / 2)
        var tip = findChild(box, "c_linkHealthToolTip")
        verify(tip)
        // The table changes while the pointer rests: the tip still opens.
        var updates = createTemporaryQmlObject("import QtQuick; Timer { interval: 100; repeat: true }", this)
        var n = 0
        updates.triggered.connect(function() { hub.linkHealthTable = "缺失包: " + (++n) })
        updates.start()
        tryCompare(tip, "visible", true, 3000)
        updates.stop()
        compare(tip.text, hub.linkHealthTable)
        mouseMove(this, width - 1, height - 1)
        tryCompare(tip, "visible", false)
    }
}
