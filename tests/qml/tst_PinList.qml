import QtQuick
import QtTest
import "../../qmlsource/FunctionBtnContent"

// The list of pins over stand-ins for TargetPins, NavPlacement, TimeDisplay
// and NavControl.
Item {
    id: c_root
    width: 800
    height: 400

    ListModel {
        id: c_model
        property var m_calls: []
        function setText(row, text) {
            m_calls = m_calls.concat([["setText", row, text]])
            setProperty(row, "text", text)
            return true
        }
        // Only asked: the list's own removal is TargetPins' concern.
        function remove(row) {
            m_calls = m_calls.concat([["remove", row]])
            return true
        }
    }
    QtObject {
        id: c_placement
        property int m_format: 0
        function positionText(latitude, longitude) {
            return (m_format === 0 ? "DDM " : "DEG ") + latitude + " " + longitude
        }
    }
    QtObject {
        id: c_control
        property int positionFormat: 0
    }
    QtObject {
        id: c_time
        property int zone: 0
        function f_text(utcMs, zone) {
            return "zone" + zone + " " + utcMs
        }
    }

    PinList {
        id: c_list
        m_pins: c_model
        m_placement: c_placement
        m_timeDisplay: c_time
        m_navControl: c_control
    }

    TestCase {
        name: "PinList"
        when: windowShown

        function init() {
            c_model.clear()
            c_model.m_calls = []
            c_model.append({ number: 1, latitude: 30.5, longitude: 122.25, timeMs: 1000, text: "buoy" })
            c_model.append({ number: 3, latitude: -1, longitude: -2, timeMs: 2000, text: "" })
        }

        function f_row(index) {
            var view = findChild(c_list, "pinListView")
            tryVerify(function() { return view.itemAtIndex(index) !== null })
            return view.itemAtIndex(index)
        }

        function test_rowsShowThePins() {
            var row = f_row(1)
            compare(findChild(row, "pinPosition").text, "DDM -1 -2")
            compare(findChild(row, "pinTime").text, "zone0 2000")
            compare(findChild(f_row(0), "pinText").text, "buoy")
            compare(findChild(c_list, "pinListHint").text, "图钉（点击扇面放置，或按 P）")
        }

        // A change of the position format or the time zone shows at once.
        function test_textsFollowFormatAndZone() {
            var row = f_row(0)
            c_placement.m_format = 1
            c_control.positionFormat = 1
            compare(findChild(row, "pinPosition").text, "DEG 30.5 122.25")
            c_time.zone = 1
            compare(findChild(row, "pinTime").text, "zone1 1000")
            c_placement.m_format = 0
            c_control.positionFormat = 0
            c_time.zone = 0
        }

        function test_editAndRemove() {
            var field = findChild(f_row(1), "pinText")
            mouseClick(field)
            keyClick(Qt.Key_R)
            keyClick(Qt.Key_Return)
            compare(c_model.m_calls, [["setText", 1, "r"]])
            mouseClick(findChild(f_row(0), "pinRemove"))
            compare(c_model.m_calls[c_model.m_calls.length - 1], ["remove", 0])
        }

        function test_emptyListSaysHowToDrop() {
            c_model.clear()
            compare(findChild(c_list, "pinListHint").text, "点击扇面放置图钉，或将指针移到扇面上按 P")
        }
    }
}
