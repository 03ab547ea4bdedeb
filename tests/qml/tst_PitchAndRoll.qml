import QtQuick
import QtTest
import "../../qmlsource"

TestCase {
    name: "PitchAndRoll"

    Component {
        id: c_gaugeComponent
        PitchAndRoll {
            width: 160
            height: 160
        }
    }

    // The gauge decides on the values it shows, rounded to one decimal.
    function test_warning_data() {
        return [
            { tag: "pitch 31", pitch: 31, roll: 0, expected: true },
            { tag: "pitch 30.04 shows 30", pitch: 30.04, roll: 0, expected: false },
            { tag: "pitch 30.06 shows 30.1", pitch: 30.06, roll: 0, expected: true },
            { tag: "roll 160", pitch: 0, roll: 160, expected: false },
            { tag: "roll 100", pitch: 0, roll: 100, expected: true },
            { tag: "roll 149.96 shows 150", pitch: 0, roll: 149.96, expected: false }
        ]
    }
    function test_warning(data) {
        var gauge = createTemporaryObject(c_gaugeComponent, this)
        gauge.pitch = data.pitch
        gauge.roll = data.roll
        compare(gauge.m_warning, data.expected)
    }
}
