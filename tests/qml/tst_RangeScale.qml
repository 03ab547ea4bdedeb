import QtQuick
import QtTest
import "../../qmlsource/FunctionBtnContent/RangeScale.js" as RangeScale

// The range slider's scale, from metres to index and back.
TestCase {
    name: "RangeScale"

    function test_indexOfDistance_data() {
        return [
            { tag: "below the scale", d: 0.5, index: 0 },
            { tag: "1", d: 1, index: 0 },
            { tag: "1.5 rounds up", d: 1.5, index: 1 },
            { tag: "7.5", d: 7.5, index: 3 },
            { tag: "8 shows 10", d: 8, index: 4 },
            { tag: "30", d: 30, index: 7 },
            { tag: "120", d: 120, index: 12 },
            { tag: "150", d: 150, index: 13 },
            { tag: "151", d: 151, index: 14 },
            { tag: "200", d: 200, index: 14 },
            { tag: "300", d: 300, index: 16 },
            { tag: "negative", d: -3, index: 0 }
        ]
    }
    function test_indexOfDistance(data) {
        compare(RangeScale.f_indexOfDistance(data.d), data.index)
    }

    function test_distanceOfIndex_data() {
        return [
            { tag: "0", i: 0, upper: 13, maxRange: 150, d: 1 },
            { tag: "3", i: 3, upper: 13, maxRange: 150, d: 7.5 },
            { tag: "7", i: 7, upper: 13, maxRange: 150, d: 30 },
            { tag: "12", i: 12, upper: 13, maxRange: 150, d: 120 },
            { tag: "top is the sonar's maximum", i: 13, upper: 13, maxRange: 140, d: 140 },
            { tag: "beyond the scale", i: 15, upper: 16, maxRange: 300, d: 250 },
            { tag: "top of 300", i: 16, upper: 16, maxRange: 300, d: 300 },
            { tag: "top of 280", i: 16, upper: 16, maxRange: 280, d: 280 },
            { tag: "negative", i: -1, upper: 13, maxRange: 150, d: 0 }
        ]
    }
    function test_distanceOfIndex(data) {
        compare(RangeScale.f_distanceOfIndex(data.i, data.upper, data.maxRange), data.d)
    }

    // Every scale step survives the trip metres -> index -> metres.
    function test_roundTrip() {
        for (var i = 0; i < 20; ++i) {
            var d = RangeScale.f_distanceOfIndex(i, 99, 0)
            compare(RangeScale.f_indexOfDistance(d), i, "index " + i)
        }
    }
}
