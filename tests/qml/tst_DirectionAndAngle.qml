import QtQuick
import QtTest
import CmdDialog.module 1.0
import "../../qmlsource"

// The 2.5D gauge's two inputs: a text that breaks the vertical-angle or
// direction rule is neither sent nor drawn, by Return or by its button.
Item {
    id: c_root
    width: 800
    height: 600

    QtObject {
        id: c_log
        property var calls: []
        function add(inCall) { calls = calls.concat([inCall]) }
    }
    // The real command layer, unconnected, for its setting rules only.
    CmdDialog {
        id: c_rules
    }
    Component {
        id: c_cmdComponent
        QtObject {
            function settingProblem(inKey, inText) { return c_rules.settingProblem(inKey, inText) }
            function verAngle(t) { c_log.add("verAngle " + t) }
            function trx25DDirectionAngle(t) { c_log.add("trx25DDirectionAngle " + t) }
        }
    }
    Component {
        id: c_gaugeComponent
        DirectionAndAngle {
            width: 400
            height: 400
        }
    }

    TestCase {
        name: "DirectionAndAngle"
        when: windowShown

        function test_inputsFollowTheRules_data() {
            var rows = [
                { field: "angle", text: "99999", sent: "" },
                { field: "angle", text: "-1", sent: "" },
                { field: "angle", text: "abc", sent: "" },
                { field: "angle", text: "180", sent: "verAngle 180" },
                { field: "angle", text: "0", sent: "verAngle 0" },
                { field: "direction", text: "400", sent: "" },
                { field: "direction", text: "abc", sent: "" },
                { field: "direction", text: "90.5", sent: "" },
                { field: "direction", text: "-90", sent: "trx25DDirectionAngle -90" },
                { field: "direction", text: "30", sent: "trx25DDirectionAngle 30" }
            ]
            var out = []
            for (var i = 0; i < rows.length; ++i) {
                for (var way of ["click", "return"]) {
                    out.push({ tag: rows[i].field + " '" + rows[i].text + "' " + way,
                               field: rows[i].field, text: rows[i].text, sent: rows[i].sent,
                               way: way })
                }
            }
            return out
        }
        function test_inputsFollowTheRules(data) {
            c_log.calls = []
            var gauge = createTemporaryObject(c_gaugeComponent, c_root,
                                              { m_cmd: createTemporaryObject(c_cmdComponent, c_root) })
            waitForRendering(gauge)
            var isAngle = data.field === "angle"
            var input = isAngle ? gauge.m_angleInput : gauge.m_directionInput
            var button = findChild(gauge, isAngle ? "setAngle" : "setDirection")
            verify(button)
            var before = isAngle ? gauge.angle : gauge.direction
            input.forceActiveFocus()
            input.text = data.text
            compare(button.enabled, data.sent !== "")
            if (data.way === "click")
                mouseClick(button)
            else
                keyClick(Qt.Key_Return)
            compare(c_log.calls, data.sent === "" ? [] : [data.sent])
            // The gauge draws only what was sent.
            compare(isAngle ? gauge.angle : gauge.direction,
                    data.sent === "" ? before : Number(data.text))
            var problem = isAngle ? gauge.m_angleProblem : gauge.m_directionProblem
            compare(problem === "", data.sent !== "")
        }
    }
}
