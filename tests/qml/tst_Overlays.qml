import QtQuick
import QtTest
import "../../qmlsource/FunctionBtnContent"
import "../../qmlsource/OverlayMath.js" as OverlayMath

// The overlay documents driven by real mouse events over a stand-in hub.
Item {
    id: c_root
    width: 640
    height: 480

    QtObject {
        id: c_hub
        property real sonarInScreenOriginX: 320
        property real sonarInScreenOriginY: 400
        property real screenActualRatio: 10
        property real maxDist: 40
        property real horAngleReso: 120
        property bool isMirrorHor: false
        property bool isMirrorVec: false
        property int numPerRow: 64
        property int packNumPerFrame: 10
        property int rowNumPerPack: 48
        property real doaMinFre: 0
        property real doaMaxFre: 0
        property real doaMinAngle: 0
        property real doaMaxAngle: 0
        property var selections: []
        signal mirrorHorChanged()
        signal sigUpdateAvoidCollisionMsgs(string inMsgs)
        signal sigTipsCMD(string inMsg)
        function sigSelectDemodulatingChannel(inChannel, inPart) {
            selections = selections.concat([[inChannel, inPart]])
        }
    }
    QtObject {
        id: c_image
        property bool isMirrorHor: false
        property bool isMirrorVec: false
    }

    Ruler { id: c_ruler; anchors.fill: parent; m_hub: c_hub; m_image: c_image }
    DemodulatingCrossline { id: c_crossline; anchors.fill: parent; m_hub: c_hub; visible: false }
    AvoidCollisionText { id: c_table; x: 440; width: 200; height: 200; m_hub: c_hub }
    AvoidCollisionCanvas { id: c_marks; anchors.fill: parent; m_hub: c_hub }
    PointerReadout { id: c_pointer; anchors.fill: parent; m_hub: c_hub; m_image: c_image; m_active: false }
    Canvas { id: c_fontCanvas; width: 10; height: 10 }
    SignalSpy { id: c_measured; target: c_ruler; signalName: "sigMeasured" }
    // Stands in for the window's NavPlacement.
    QtObject {
        id: c_placement
        property bool placed: false
        property double heading: 0
        property var m_asked: []
        // Every worldAt and between call, in order. Kept in an object that
        // never notifies, so the ruler's binding does not depend on it.
        readonly property var m_log: ({ calls: [] })
        function worldAt(range, bearing) {
            m_asked = [range, bearing]
            m_log.calls.push(["worldAt", range, bearing])
            // The range and bearing come back as the position, so the test
            // sees which placed point reached between().
            return { latitude: 30 + range / 1000, longitude: 122 + bearing / 1000,
                     text: "30°00.027′N 122°00.000′E" }
        }
        function between(latitude1, longitude1, latitude2, longitude2) {
            m_log.calls.push(["between", latitude1, longitude1, latitude2, longitude2])
            return { distance: 12.5, bearing: 45, text: "12.50 m，真方位 45.0°" }
        }
    }

    // Stands in for TargetPins.
    ListModel {
        id: c_pinModel
        function dropNow(latitude, longitude) {
            append({ number: count + 1, latitude: latitude, longitude: longitude, text: "", timeMs: 0 })
            return count
        }
    }
    // Stands in for NavPlacement: a pin's place on the fan from a table by
    // latitude, turned by m_turn (the head turning).
    QtObject {
        id: c_pinPlacement
        property bool placed: true
        property double heading: 0
        property double m_turn: 0
        property var m_places: ({})
        function worldAt(range, bearing) {
            return { latitude: 30 + range / 1000, longitude: 122 + bearing / 1000, text: "P" }
        }
        function placeOf(latitude, longitude) {
            var place = m_places[latitude]
            return place ? { range: place[0], bearing: place[1] - m_turn } : ({})
        }
    }
    PinOverlay {
        id: c_pinOverlay
        anchors.fill: parent
        m_hub: c_hub
        m_image: c_image
        m_pins: c_pinModel
        m_placement: c_pinPlacement
        m_pointer: c_pointer
    }
    SignalSpy {
        id: c_tips
        target: c_hub
        signalName: "sigTipsCMD"
    }

    TestCase {
        name: "Overlays"
        when: windowShown

        function init() {
            c_ruler.m_placement = null
            c_placement.placed = false
            c_placement.m_log.calls = []
            c_ruler.visible = true
            c_crossline.visible = false
            c_ruler.f_clear()
            c_image.isMirrorHor = false
            c_hub.isMirrorHor = false
            c_hub.selections = []
            c_crossline.m_frozen = false
        }

        function test_rulerTwoClicks_data() {
            return [
                { tag: "straight up", mirror: false, ex: 320, ey: 300,
                  lines: ["0.00m,10.00m,", "10.00m,0.00°"] },
                { tag: "right, mirrored", mirror: true, ex: 350, ey: 360,
                  lines: ["-3.00m,4.00m,", "5.00m,-36.87°"] }
            ]
        }
        function test_rulerTwoClicks(data) {
            c_image.isMirrorHor = data.mirror
            // From the apex.
            mouseClick(c_ruler, 320, 400)
            compare(c_ruler.m_clickCount, 1)
            mouseMove(c_ruler, data.ex, data.ey)
            mouseClick(c_ruler, data.ex, data.ey)
            compare(c_ruler.m_clickCount, 2)
            compare(c_ruler.m_lines, data.lines)
            mouseClick(c_ruler, 10, 10)
            compare(c_ruler.m_clickCount, 0)
        }

        function compareCall(actual, expected) {
            compare(actual.length, expected.length, JSON.stringify(actual))
            compare(actual[0], expected[0])
            for (var i = 1; i < expected.length; ++i)
                fuzzyCompare(actual[i], expected[i], 1e-9)
        }

        // With the fan placed, both ends are placed from their range and
        // bearing from the apex and the geodesic between them is one more
        // line, also in the log; unplaced the tool measures as before.
        function test_rulerGeodesicWhenPlaced_data() {
            var b = Math.atan2(3, 4) * 180 / Math.PI
            return [
                { tag: "placed", placed: true, mirror: false, line: "大地线 12.50 m，真方位 45.0°",
                  lines: ["3.00m,4.00m,", "6.71m,36.87°"],
                  calls: [["worldAt", 10, 0], ["worldAt", 5, b],
                          ["between", 30.01, 122, 30.005, 122 + b / 1000]] },
                { tag: "placed, mirrored", placed: true, mirror: true, line: "大地线 12.50 m，真方位 45.0°",
                  lines: ["-3.00m,4.00m,", "6.71m,-36.87°"],
                  calls: [["worldAt", 10, 0], ["worldAt", 5, -b],
                          ["between", 30.01, 122, 30.005, 122 - b / 1000]] },
                { tag: "not placed", placed: false, mirror: false, line: "",
                  lines: ["3.00m,4.00m,", "6.71m,36.87°"], calls: [] }
            ]
        }
        function test_rulerGeodesicWhenPlaced(data) {
            c_image.isMirrorHor = data.mirror
            c_placement.placed = data.placed
            c_ruler.m_placement = c_placement
            // 10 m straight ahead of the apex, then 3 m across and 4 m ahead.
            mouseClick(c_ruler, 320, 300)
            mouseMove(c_ruler, 350, 360)
            c_placement.m_log.calls = []
            c_measured.clear()
            mouseClick(c_ruler, 350, 360)
            compare(c_ruler.m_clickCount, 2)
            compare(c_ruler.m_lines, data.lines)
            compare(c_ruler.m_geodesicLine, data.line)
            // The finished line placed its two ends and asked for the geodesic between them.
            var calls = c_placement.m_log.calls.slice(-data.calls.length)
            for (var i = 0; i < data.calls.length; ++i)
                compareCall(calls[i], data.calls[i])
            if (!data.placed)
                compare(c_placement.m_log.calls, [])
            // The finished measurement, for the log, carries the line too.
            compare(c_measured.count, 1)
            compare(c_measured.signalArguments[0][0],
                    data.lines[0] + data.lines[1] + (data.line ? " " + data.line : ""))
            // The fan losing its place takes the line away.
            c_placement.placed = false
            compare(c_ruler.m_geodesicLine, "")
        }

        // The read-out follows the pointer over the fan without a click and
        // does not take the clicks of the tools below it.
        function test_pointerReadoutFollowsThePointer_data() {
            return [
                { tag: "ahead", px: 320, py: 300, shown: true,
                  texts: ["距离 10.00 m  方位 0.0°", "x 0.00 m  y 10.00 m"] },
                { tag: "right and ahead", px: 350, py: 360, shown: true,
                  texts: ["距离 5.00 m  方位 36.9°", "x 3.00 m  y 4.00 m"] },
                { tag: "beside the fan", px: 600, py: 390, shown: false },
                { tag: "far ahead", px: 320, py: 2, shown: true,
                  texts: ["距离 39.80 m  方位 0.0°", "x 0.00 m  y 39.80 m"] },
                { tag: "beyond a shorter range", px: 320, py: 2, maxDist: 30, shown: false }
            ]
        }
        function test_pointerReadoutFollowsThePointer(data) {
            c_ruler.visible = false
            c_hub.maxDist = data.maxDist || 40
            c_pointer.m_active = true
            var box = findChild(c_pointer, "pointerReadout")
            mouseMove(c_pointer, data.px - 1, data.py)
            mouseMove(c_pointer, data.px, data.py)
            tryCompare(box, "visible", data.shown)
            if (data.shown) {
                compare(findChild(c_pointer, "pointerRangeBearing").text, data.texts[0])
                compare(findChild(c_pointer, "pointerXY").text, data.texts[1])
                // Kept inside the picture.
                verify(box.x + box.width <= c_pointer.width)
            }
            c_pointer.m_active = false
            c_hub.maxDist = 40
            verify(!box.visible)
        }

        // With a placed fan the read-out names the pointed point's position,
        // asked with the range and bearing it shows; unplaced it names none.
        function test_pointerReadoutNamesThePosition_data() {
            return [
                { tag: "placed", placed: true, text: "30°00.027′N 122°00.000′E" },
                { tag: "not placed", placed: false, text: "" }
            ]
        }

        function test_pointerReadoutNamesThePosition(data) {
            c_ruler.visible = false
            c_placement.placed = data.placed
            c_pointer.m_placement = c_placement
            c_pointer.m_active = true
            mouseMove(c_pointer, 319, 300)
            mouseMove(c_pointer, 320, 300)
            var line = findChild(c_pointer, "pointerPosition")
            tryCompare(line, "visible", data.placed)
            compare(line.text, data.text)
            if (data.placed)
                compare(c_placement.m_asked, [10, 0])
            c_pointer.m_active = false
            c_pointer.m_placement = null
        }

        function test_pointerReadoutLetsClicksThrough() {
            c_pointer.m_active = true
            mouseMove(c_ruler, 320, 300)
            mouseClick(c_ruler, 320, 300)
            compare(c_ruler.m_clickCount, 1)
            c_pointer.m_active = false
        }

        // The overlay font is one the canvas finds: text measured in it grows
        // with the asked size (an unknown family leaves the canvas at its
        // small default whatever the size).
        function test_canvasFontKeepsItsSize() {
            var ctx = c_fontCanvas.getContext("2d")
            ctx.font = OverlayMath.f_canvasFont(16, false)
            var small = ctx.measureText("12.5k").width
            ctx.font = OverlayMath.f_canvasFont(40, true)
            var large = ctx.measureText("12.5k").width
            verify(small > 25, "16 px: " + small)
            verify(large > 2 * small, "40 px: " + large)
        }

        function test_rulerHidingClears() {
            mouseClick(c_ruler, 100, 100)
            compare(c_ruler.m_clickCount, 1)
            c_ruler.visible = false
            compare(c_ruler.m_clickCount, 0)
        }

        function test_crosslineClickSelects_data() {
            return [
                { tag: "plain", mirror: false, channel: 10 },
                { tag: "mirrored", mirror: true, channel: 54 }
            ]
        }
        function test_crosslineClickSelects(data) {
            c_ruler.visible = false
            c_crossline.visible = true
            c_hub.isMirrorHor = data.mirror
            // The cross follows the mouse while free.
            mouseMove(c_crossline, 190, 190)
            mouseMove(c_crossline, 200, 200)
            tryCompare(c_crossline, "m_x", 200)
            // 480 rows over 480 pixels: y 380 is row 100 from the bottom.
            mouseClick(c_crossline, 100, 380)
            compare(c_crossline.m_frozen, true)
            compare(c_hub.selections, [[data.channel, 100]])
            // Frozen: moving does not move the cross; a click frees it and sends nothing.
            mouseMove(c_crossline, 300, 100)
            compare(c_crossline.m_x, 100)
            mouseClick(c_crossline, 300, 100)
            compare(c_crossline.m_frozen, false)
            compare(c_hub.selections.length, 1)
        }

        function test_tableEdgesResize_data() {
            return [
                { tag: "right edge wider", px: 198, py: 100, dx: 30, dy: 0, x: 440, y: 0, w: 230, h: 200 },
                { tag: "bottom edge never below 50", px: 100, py: 198, dx: 0, dy: -400, x: 440, y: 0, w: 200, h: 50 },
                { tag: "left edge keeps the right edge", px: 1, py: 100, dx: -40, dy: 0, x: 400, y: 0, w: 240, h: 200 },
                { tag: "top edge keeps the bottom edge", px: 100, py: 1, dx: 0, dy: 60, x: 440, y: 60, w: 200, h: 140 }
            ]
        }
        function test_tableEdgesResize(data) {
            c_table.x = 440; c_table.y = 0; c_table.width = 200; c_table.height = 200
            // In the window's coordinates: the table moves under the mouse.
            var px = c_table.x + data.px
            var py = c_table.y + data.py
            mousePress(c_root, px, py)
            mouseMove(c_root, px + data.dx / 2, py + data.dy / 2)
            mouseMove(c_root, px + data.dx, py + data.dy)
            mouseRelease(c_root, px + data.dx, py + data.dy)
            compare(c_table.x, data.x)
            compare(c_table.y, data.y)
            compare(c_table.width, data.w)
            compare(c_table.height, data.h)
        }

        function test_targetTextWithMalformedTarget() {
            c_hub.sigUpdateAvoidCollisionMsgs("1.50,-2.25,7;3.00;10.00,0.50,255")
            compare(c_table.m_targets.length, 2)
            compare(c_marks.m_targets.length, 2)
            compare(c_table.m_targets[1].strength, 255)
            compare(c_marks.m_targets[0].y, -2.25)
            // The table shows one row per target.
            tryCompare(c_table, "m_rowCount", 2)
            c_hub.sigUpdateAvoidCollisionMsgs("")
            compare(c_table.m_targets.length, 0)
        }

        function markCentres() {
            var centres = []
            for (var i = 0; i < c_marks.children.length; ++i) {
                var mark = c_marks.children[i]
                if (mark.border === undefined)
                    continue
                centres.push([mark.x + mark.width / 2, mark.y + mark.height / 2])
            }
            return centres
        }

        // Apex (320, 400), 10 pixels a metre: x to the right, y up the fan.
        function test_targetMarksSitAtTheirTargets_data() {
            return [
                { tag: "straight", mirror: false, centres: [[335, 422.5], [420, 395]] },
                { tag: "mirrored left-right", mirror: true, centres: [[305, 422.5], [220, 395]] }
            ]
        }
        function test_targetMarksSitAtTheirTargets(data) {
            c_hub.isMirrorHor = data.mirror
            c_hub.mirrorHorChanged()
            c_hub.sigUpdateAvoidCollisionMsgs("1.50,-2.25,7;10.00,0.50,255")
            compare(markCentres(), data.centres)
            for (var i = 0; i < c_marks.children.length; ++i) {
                var mark = c_marks.children[i]
                if (mark.border === undefined)
                    continue
                compare(mark.border.color, Qt.color("#f0f8ff"))
                fuzzyCompare(mark.width, 0.01 * 640 + 2, 1e-9)
                fuzzyCompare(mark.height, 0.01 * 480 + 2, 1e-9)
            }
            // The apex moving moves the marks with it.
            c_hub.sonarInScreenOriginX = 300
            compare(markCentres()[0][0], data.centres[0][0] - 20)
            c_hub.sonarInScreenOriginX = 320
            c_hub.sigUpdateAvoidCollisionMsgs("")
            compare(markCentres().length, 0)
        }
    
        function f_resetPins() {
            c_pinModel.clear()
            c_pinPlacement.placed = true
            c_pinPlacement.m_turn = 0
            c_pinOverlay.m_dropping = false
            c_ruler.visible = false
            c_tips.clear()
        }

        // Apex at (320, 400), 10 pixels per metre, range 40 m, a 120° fan.
        function test_pinsSitAtTheirPlaces_data() {
            return [
                { tag: "ahead", place: [10, 0], mirror: false, shown: true, x: 320, y: 300 },
                { tag: "starboard 30°", place: [10, 30], mirror: false, shown: true, x: 370, y: 313.397 },
                { tag: "starboard 30°, mirrored", place: [10, 30], mirror: true, shown: true, x: 270, y: 313.397 },
                { tag: "beyond the range", place: [45, 0], mirror: false, shown: false },
                { tag: "outside the aperture", place: [10, -75], mirror: false, shown: false },
                { tag: "not placed", place: [10, 0], mirror: false, placed: false, shown: false },
                { tag: "placement answers nothing", place: null, mirror: false, shown: false }
            ]
        }
        function test_pinsSitAtTheirPlaces(data) {
            f_resetPins()
            c_image.isMirrorHor = data.mirror
            var places = {}
            if (data.place)
                places[31] = data.place
            c_pinPlacement.m_places = places
            c_pinPlacement.placed = data.placed === undefined ? true : data.placed
            c_pinModel.append({ number: 1, latitude: 31, longitude: 120, text: "buoy", timeMs: 0 })
            var mark = findChild(c_pinOverlay, "pinMark1")
            verify(mark !== null)
            compare(mark.visible, data.shown)
            if (data.shown) {
                fuzzyCompare(mark.x, data.x, 0.01)
                fuzzyCompare(mark.y, data.y, 0.01)
            }
            c_image.isMirrorHor = false
        }

        // The head turns: the same place moves across the picture, and off it.
        function test_pinsFollowTheHead() {
            f_resetPins()
            c_pinPlacement.m_places = { 31: [10, 0] }
            c_pinModel.append({ number: 1, latitude: 31, longitude: 120, text: "", timeMs: 0 })
            var mark = findChild(c_pinOverlay, "pinMark1")
            fuzzyCompare(mark.x, 320, 0.01)
            c_pinPlacement.m_turn = 30
            fuzzyCompare(mark.x, 270, 0.01)
            fuzzyCompare(mark.y, 313.397, 0.01)
            verify(mark.visible)
            c_pinPlacement.m_turn = 90
            verify(!mark.visible)
        }

        // P drops a pin at the pointed point, where the placement puts it in
        // the world; otherwise a tip says why nothing was dropped.
        function test_keyDropsAtThePointedPoint_data() {
            return [
                { tag: "on the fan", px: 320, py: 300, placed: true, pins: 1, tip: "已放置图钉 1：P" },
                { tag: "beside the fan", px: 630, py: 395, placed: true, pins: 0,
                  tip: "指针不在扇面上，未放置图钉" },
                { tag: "not placed", px: 320, py: 300, placed: false, pins: 0,
                  tip: "无实时位置和航向，未放置图钉" }
            ]
        }
        function test_keyDropsAtThePointedPoint(data) {
            f_resetPins()
            c_pinPlacement.placed = data.placed
            mouseMove(c_pointer, data.px - 1, data.py)
            mouseMove(c_pointer, data.px, data.py)
            keyClick(Qt.Key_P)
            tryCompare(c_tips, "count", 1)
            compare(c_tips.signalArguments[0][0], data.tip)
            compare(c_pinModel.count, data.pins)
            if (data.pins > 0) {
                // 10 m straight ahead, as worldAt was asked.
                fuzzyCompare(c_pinModel.get(0).latitude, 30.01, 1e-9)
                fuzzyCompare(c_pinModel.get(0).longitude, 122, 1e-9)
            }
        }

        // While the pin button is down a click on the fan drops a pin there;
        // otherwise clicks pass to the tools below.
        function test_clickDropsWhileDropping_data() {
            return [
                { tag: "dropping", dropping: true, pins: 1 },
                { tag: "not dropping", dropping: false, pins: 0 }
            ]
        }
        function test_clickDropsWhileDropping(data) {
            f_resetPins()
            c_pinOverlay.m_dropping = data.dropping
            // 5 m at starboard 36.87°.
            mouseClick(c_pinOverlay, 350, 360)
            compare(c_pinModel.count, data.pins)
            if (data.pins > 0) {
                fuzzyCompare(c_pinModel.get(0).latitude, 30.005, 1e-9)
                fuzzyCompare(c_pinModel.get(0).longitude, 122 + 36.9 / 1000, 1e-9)
            }
            c_pinOverlay.m_dropping = false
        }
    }
}
