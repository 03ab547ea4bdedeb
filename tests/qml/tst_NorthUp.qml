import QtQuick
import QtTest
import "../../qmlsource/FunctionBtnContent"

// North-up: the fan and what is drawn on it turn together about the apex
// while the heading is live, and only then; the overlays inside keep working
// in the fan's own coordinates.
Item {
    id: c_root
    width: 640
    height: 480

    // Stands in for the window's NavPlacement.
    QtObject {
        id: c_placement
        property bool placed: false
        property double heading: 0
    }
    QtObject {
        id: c_hub
        property real sonarInScreenOriginX: 320
        property real sonarInScreenOriginY: 400
        property real screenActualRatio: 10
        property real maxDist: 40
    }
    QtObject {
        id: c_image
        property bool isMirrorHor: false
        property bool isMirrorVec: false
    }

    NorthUpView {
        id: c_view
        anchors.fill: parent
        m_placement: c_placement
        m_originX: c_hub.sonarInScreenOriginX
        m_originY: c_hub.sonarInScreenOriginY
        // Stands in for the fan picture.
        Item {
            id: c_fan
            anchors.fill: parent
        }
        Ruler {
            id: c_ruler
            anchors.fill: parent
            m_hub: c_hub
            m_image: c_image
            m_placement: null
        }
    }

    TestCase {
        name: "NorthUp"
        when: windowShown

        function init() {
            c_view.m_northUp = false
            c_placement.placed = false
            c_placement.heading = 0
            c_ruler.f_clear()
        }

        function onScreen(x, y) {
            return c_fan.mapToItem(c_root, x, y)
        }

        // The point 10 m straight ahead of the apex (320, 400) lies, on
        // screen, in the direction of the heading: north up, east right.
        function test_turnFollowsTheChoiceAndTheHeading_data() {
            var s30 = 100 * Math.sin(Math.PI / 6), c30 = 100 * Math.cos(Math.PI / 6)
            return [
                { tag: "north-up, heading 90", northUp: true, placed: true, heading: 90,
                  turned: true, ahead: [420, 400] },
                { tag: "north-up, heading 180", northUp: true, placed: true, heading: 180,
                  turned: true, ahead: [320, 500] },
                { tag: "north-up, heading 30", northUp: true, placed: true, heading: 30,
                  turned: true, ahead: [320 + s30, 400 - c30] },
                { tag: "north-up, heading 330", northUp: true, placed: true, heading: 330,
                  turned: true, ahead: [320 - s30, 400 - c30] },
                { tag: "north-up, heading not live", northUp: true, placed: false, heading: 90,
                  turned: false, ahead: [320, 300] },
                { tag: "head-up, heading live", northUp: false, placed: true, heading: 90,
                  turned: false, ahead: [320, 300] }
            ]
        }
        function test_turnFollowsTheChoiceAndTheHeading(data) {
            c_placement.heading = data.heading
            c_placement.placed = data.placed
            c_view.m_northUp = data.northUp
            compare(c_view.m_turned, data.turned)
            var ahead = onScreen(320, 300)
            // The turn is done in single precision.
            fuzzyCompare(ahead.x, data.ahead[0], 1e-3)
            fuzzyCompare(ahead.y, data.ahead[1], 1e-3)
            // The apex stays where it is.
            var apex = onScreen(320, 400)
            fuzzyCompare(apex.x, 320, 1e-3)
            fuzzyCompare(apex.y, 400, 1e-3)
            compare(findChild(c_view, "northArrow").visible, data.turned)
        }

        // Head-up does not follow the heading: the turn stays at rest.
        function test_headUpIgnoresTheHeading() {
            c_placement.placed = true
            var turn = findChild(c_view, "northUpTurned").transform[0]
            c_placement.heading = 45
            compare(turn.angle, 0)
            c_view.m_northUp = true
            compare(turn.angle, 45)
            c_placement.heading = 50
            compare(turn.angle, 50)
            // The heading going stale turns the fan back head-up.
            c_placement.placed = false
            compare(turn.angle, 0)
            verify(!findChild(c_view, "northArrow").visible)
        }

        // A click on the turned picture reaches the ruler in the fan's own
        // coordinates, so its read-out stays head-relative.
        function test_rulerMeasuresInTheFansCoordinates() {
            c_placement.heading = 90
            c_placement.placed = true
            c_view.m_northUp = true
            // On screen 10 m east of the apex: straight ahead of a head facing east.
            mouseClick(c_root, 320, 400)
            mouseMove(c_root, 420, 400)
            mouseClick(c_root, 420, 400)
            compare(c_ruler.m_clickCount, 2)
            fuzzyCompare(c_ruler.m_end.x, 320, 1e-3)
            fuzzyCompare(c_ruler.m_end.y, 300, 1e-3)
            compare(c_ruler.m_lines, ["0.00m,10.00m,", "10.00m,0.00°"])
        }
    }
}
