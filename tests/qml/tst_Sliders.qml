import QtQuick
import QtTest
import "../../qmlsource/FunctionBtnContent"

// The image-side sliders against stand-ins for the hub, the command layer and
// the settings object.
Item {
    id: c_root
    width: 800
    height: 400

    QtObject {
        id: c_log
        property var calls: []
        function add(inCall) { calls = calls.concat([inCall]) }
    }
    Component {
        id: c_hubComponent
        QtObject {
            property int m_userStatus: 2
            property int m_connectStatus: 2
            property bool isReadingFile: false
            property real maxDist: 30
            property real maxRange: 150
            property real gamma: 1
            property int brightness: 20
            property int brightnessBase: 0
            property real workCycle: 0.1
            property int workMode: 0
            property int workModeNum: 3
            property real frequency: 720000
            property var supportWorkModel: ["0", "1"]
            property bool isDoaData: false
            function sigGammaOffset(v) { c_log.add("sigGammaOffset " + v) }
            function sigBrightnessOffset(v) { c_log.add("sigBrightnessOffset " + v) }
            function f_updateMaxRange(m) { c_log.add("f_updateMaxRange " + m) }
            function fUpdateFrequency(m) { c_log.add("fUpdateFrequency " + m) }
        }
    }
    Component {
        id: c_cmdComponent
        QtObject {
            function maxSetting(t) { c_log.add("maxSetting " + t) }
            function luminSetting(t) { c_log.add("luminSetting " + t) }
            function gammaSetting(t) { c_log.add("gammaSetting " + t) }
            function switchWorkMode(v) { c_log.add("switchWorkMode " + v) }
        }
    }
    Component {
        id: c_iniComponent
        QtObject {
            property real curDist: 0
            property int brightness: 0
            property real gamma: 0
        }
    }
    Component { id: c_rangeComponent; MaxDistSlider { width: 400; height: 30 } }
    Component { id: c_gammaComponent; GammaSlider { width: 400; height: 30 } }
    Component { id: c_brightnessComponent; GeneralSlider { width: 400; height: 30 } }
    Component { id: c_workModeComponent; WorkModelSlider { width: 300; height: 30 } }

    TestCase {
        name: "Sliders"
        when: windowShown

        function make(inComponent, inLevel, inHubValues) {
            c_log.calls = []
            var values = inHubValues || {}
            values.m_userStatus = inLevel
            var slider = createTemporaryObject(inComponent, c_root, {
                m_hub: createTemporaryObject(c_hubComponent, c_root, values),
                m_cmd: createTemporaryObject(c_cmdComponent, c_root)
            })
            if (slider.hasOwnProperty("m_iniInfo"))
                slider.m_iniInfo = createTemporaryObject(c_iniComponent, c_root)
            waitForRendering(slider)
            c_log.calls = []
            return slider
        }
        function valueText(inSlider) {
            return findChild(inSlider, "sliderValue").text
        }
        // A real drag: press on the handle, move, release.
        function dragTo(inSlider, inFraction) {
            var s = findChild(inSlider, "slider")
            var handle = s.handle
            var startX = handle.x + handle.width / 2
            var y = s.height / 2
            mousePress(s, startX, y)
            var endX = s.leftPadding + inFraction * s.availableWidth
            for (var k = 1; k <= 5; ++k)
                mouseMove(s, startX + (endX - startX) * k / 5, y)
            mouseRelease(s, endX, y)
        }

        function test_rangeStartsAtTheIndexOfMaxDist() {
            var range = make(c_rangeComponent, 2, { maxDist: 8 })
            compare(range.to, 13)
            compare(range.value, 4)
            compare(valueText(range), "8")
        }

        function test_rangeUpperBoundFollowsMaxRange_data() {
            return [
                { tag: "150", maxRange: 150, upper: 13 },
                { tag: "300", maxRange: 300, upper: 16 },
                { tag: "120", maxRange: 120, upper: 12 }
            ]
        }
        function test_rangeUpperBoundFollowsMaxRange(data) {
            var range = make(c_rangeComponent, 2)
            range.m_hub.maxRange = data.maxRange
            range.f_updateMaxRange(data.maxRange)
            compare(range.to, data.upper)
            // The top always sends the sonar's own maximum.
            range.f_change(data.upper + 3)
            compare(c_log.calls, ["maxSetting " + data.maxRange])
        }

        function test_rangeTrianglesAndStorage_data() {
            return [
                { tag: "standard, up", level: 2, button: "sliderUp", sent: "40", stored: 40 },
                { tag: "special, down", level: 1, button: "sliderDown", sent: "20", stored: 20 },
                { tag: "developer, up", level: 0, button: "sliderUp", sent: "40", stored: 0 }
            ]
        }
        function test_rangeTrianglesAndStorage(data) {
            var range = make(c_rangeComponent, data.level, { maxDist: 30 })
            mouseClick(findChild(range, data.button))
            compare(c_log.calls, ["maxSetting " + data.sent])
            compare(range.m_iniInfo.curDist, data.stored)
            verify(range.m_holdOff.running)
            // Held off: the hub's old value does not pull the slider back.
            range.m_hub.maxDist = 31
            compare(range.value, data.button === "sliderUp" ? 8 : 6)
        }

        function test_rangeDragSends() {
            var range = make(c_rangeComponent, 2, { maxDist: 30 })
            dragTo(range, 0)
            compare(range.value, 0)
            compare(c_log.calls, ["maxSetting 1"])
            compare(range.m_iniInfo.curDist, 1)
        }

        function test_programmedValuesNeverSend() {
            var range = make(c_rangeComponent, 2)
            range.m_hub.maxDist = 75
            compare(range.value, 10)
            var gamma = make(c_gammaComponent, 2)
            gamma.m_hub.gamma = 1.2
            compare(gamma.value, 1.2)
            compare(c_log.calls, [])
        }

        function test_rangeLimitDuringPlayback_data() {
            return [
                { tag: "sonar of 150 m", maxRange: 150, upper: 13, maxDist: 30, index: 7 },
                { tag: "sonar of 60 m", maxRange: 60, upper: 10, maxDist: 75, index: 10 },
                { tag: "sonar of 400 m", maxRange: 400, upper: 18, maxDist: 8, index: 4 }
            ]
        }
        function test_rangeLimitDuringPlayback(data) {
            var range = make(c_rangeComponent, 1, { maxRange: data.maxRange, maxDist: data.maxDist })
            range.f_updateMaxRange(data.maxRange)
            compare(range.to, data.upper)
            range.m_hub.isReadingFile = true
            // 300 m is index 16 of the scale; the sonar is not told.
            compare(range.to, 16)
            compare(range.value, data.index)
            // The file's frames change the hub's range; the limit holds.
            range.m_hub.maxRange = 50
            compare(range.to, 16)
            range.m_hub.maxDist = 250
            compare(range.value, 15)
            range.m_hub.isReadingFile = false
            compare(range.to, 9)
            compare(c_log.calls, [])
        }

        function test_gammaDuringPlayback() {
            var gamma = make(c_gammaComponent, 1, { gamma: 1.1 })
            compare(valueText(gamma), "1.1")
            gamma.m_hub.isReadingFile = true
            compare(gamma.from, -0.5)
            compare(gamma.to, 0.5)
            compare(gamma.value, 0)
            mouseClick(findChild(gamma, "sliderUp"))
            compare(c_log.calls, ["sigGammaOffset 0.01"])
            compare(valueText(gamma), "1.11")
            // The file's gamma does not move the offset slider.
            gamma.m_hub.gamma = 0.9
            compare(gamma.value, 0.01)
            gamma.m_hub.isReadingFile = false
            compare(gamma.from, 0.5)
            compare(gamma.value, 0.9)
        }

        function test_gammaSendsAndStores_data() {
            return [
                { tag: "standard", level: 2, stored: 1.01 },
                { tag: "developer", level: 0, stored: 0 }
            ]
        }
        function test_gammaSendsAndStores(data) {
            var gamma = make(c_gammaComponent, data.level, { gamma: 1 })
            mouseClick(findChild(gamma, "sliderUp"))
            compare(c_log.calls, ["gammaSetting 1.01"])
            compare(gamma.m_iniInfo.gamma, data.stored)
        }

        function test_brightnessRanges_data() {
            return [
                { tag: "standard, base 16", level: 2, base: 16, from: 14, to: 18, pFrom: -2, pTo: 2 },
                { tag: "standard, base 0", level: 2, base: 0, from: 0, to: 60, pFrom: -2, pTo: 2 },
                { tag: "special, base 16", level: 1, base: 16, from: 0, to: 60, pFrom: -10, pTo: 10 },
                { tag: "developer, base 16", level: 0, base: 16, from: 0, to: 60, pFrom: -10, pTo: 10 }
            ]
        }
        function test_brightnessRanges(data) {
            var b = make(c_brightnessComponent, data.level, { brightness: 16 })
            b.m_hub.brightnessBase = data.base
            compare(b.from, data.from)
            compare(b.to, data.to)
            compare(b.value, 16)
            b.m_hub.isReadingFile = true
            compare(b.from, data.pFrom)
            compare(b.to, data.pTo)
            compare(b.value, 0)
            mouseClick(findChild(b, "sliderDown"))
            compare(c_log.calls, ["sigBrightnessOffset -1"])
            compare(valueText(b), "15")
            b.m_hub.isReadingFile = false
            compare(b.from, data.from)
            compare(b.value, 16)
        }

        function test_brightnessTrianglesStopAtBounds() {
            var b = make(c_brightnessComponent, 2, { brightness: 18 })
            b.m_hub.brightnessBase = 16
            compare(b.value, 18)
            mouseClick(findChild(b, "sliderUp"))
            compare(c_log.calls, [])
            mouseClick(findChild(b, "sliderDown"))
            compare(c_log.calls, ["luminSetting 17"])
            compare(b.m_iniInfo.brightness, 17)
        }

        function test_workModeBeyondSupportedResendsCurrent() {
            var w = make(c_workModeComponent, 0, { workMode: 1 })
            compare(w.to, 2)
            w.f_change(2)
            compare(c_log.calls, ["switchWorkMode 1", "f_updateMaxRange 1", "fUpdateFrequency 1"])
            c_log.calls = []
            w.f_change(0)
            compare(c_log.calls, ["switchWorkMode 0", "f_updateMaxRange 0", "fUpdateFrequency 0"])
        }

        // The DOA mode (3) hides the picture sliders, not the work mode's:
        // the operator switches back with it.
        function test_wayBackFromTheDoaMode() {
            var w = make(c_workModeComponent, 1, { workMode: 3, workModeNum: 3, isDoaData: true,
                                                   supportWorkModel: ["0", "1", "3"] })
            verify(w.visible)
            compare(w.value, 2)
            dragTo(w, 0)
            compare(c_log.calls, ["switchWorkMode 0", "f_updateMaxRange 0", "fUpdateFrequency 0"])
            // The head's next frames carry the new mode.
            w.m_hub.workMode = 0
            w.m_hub.isDoaData = false
            compare(w.value, 0)
            verify(w.visible)
        }

        function test_frequencyText_data() {
            return [
                { tag: "720 kHz", f: 720000, text: "720 K" },
                { tag: "1.2 MHz", f: 1200000, text: "1.2 M" },
                { tag: "exactly 1 MHz", f: 1000000, text: "1000 K" }
            ]
        }
        function test_frequencyText(data) {
            var w = make(c_workModeComponent, 0, { frequency: data.f })
            compare(valueText(w), data.text)
            w.m_hub.isReadingFile = true
            compare(valueText(w), "")
            compare(w.to, 1)
        }
    }
}
