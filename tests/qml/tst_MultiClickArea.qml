import QtQuick
import QtTest
import "../../qmlsource"

// The test case itself is not drawn, so the area lives in a visible item beside it.
Item {
    id: c_root
    width: 200
    height: 200

    TestCase {
        name: "MultiClickArea"
        when: windowShown

        Component {
            id: c_areaComponent
            MultiClickArea {
                width: 200
                height: 200
            }
        }
        Component {
            id: c_spyComponent
            SignalSpy {}
        }

        function makeArea() {
            var area = createTemporaryObject(c_areaComponent, c_root)
            var single = createTemporaryObject(c_spyComponent, this, { target: area, signalName: "sigSingleClick" })
            var twice = createTemporaryObject(c_spyComponent, this, { target: area, signalName: "sigDoubleClick" })
            return { area: area, single: single, twice: twice }
        }

        function clicks(area, count) {
            for (var i = 0; i < count; ++i) {
                mouseClick(area, 50, 50, Qt.LeftButton)
                wait(30)
            }
        }

        function test_clickCount_data() {
            return [
                { tag: "one", clicks: 1, single: 1, double: 0 },
                { tag: "two", clicks: 2, single: 0, double: 1 },
                { tag: "three", clicks: 3, single: 0, double: 0 },
                { tag: "four", clicks: 4, single: 0, double: 0 }
            ]
        }
        function test_clickCount(data) {
            var t = makeArea()
            clicks(t.area, data.clicks)
            // Nothing is decided before the 300 ms window closes.
            compare(t.single.count, 0)
            compare(t.twice.count, 0)
            wait(400)
            compare(t.single.count, data.single)
            compare(t.twice.count, data.double)
            compare(t.area.m_clickCount, 0)
        }

        function test_clicksFarApartCountSeparately() {
            var t = makeArea()
            clicks(t.area, 1)
            wait(400)
            clicks(t.area, 1)
            wait(400)
            compare(t.single.count, 2)
            compare(t.twice.count, 0)
        }

        function test_rightButtonIsIgnored() {
            var t = makeArea()
            mouseClick(t.area, 50, 50, Qt.RightButton)
            wait(400)
            compare(t.single.count, 0)
        }
    }
}
