import QtQuick
import "MyStyle"

// 2.5D direction gauge: the vertical fan of the head as a sector (direction
// up positive, opening angle), with inputs that send both to the head.
Item {
    id: c_gauge
    // -90..90 degrees, up positive.
    property real direction: 0
    // 0..180 degrees.
    property real angle: 0
    property var m_hub: null
    property var m_cmd: null

    readonly property string m_hubAngleText: m_hub
        ? m_hub.fToFixedRemoveInvalidZeroAndDot(m_hub.verAngleReso, 2) : "0"
    readonly property string m_hubDirectionText: m_hub ? String(m_hub.trx25DDirectionAngle) : "0"
    // Why the typed texts cannot be sent (their limits), or "".
    readonly property string m_angleProblem: f_problem("verticalAngle", c_angleInput.text)
    readonly property string m_directionProblem: f_problem("direction25D", c_directionInput.text)
    readonly property alias m_angleInput: c_angleInput
    readonly property alias m_directionInput: c_directionInput

    function f_problem(inKey, inText) {
        return m_cmd ? m_cmd.settingProblem(inKey, String(inText)) : ""
    }
    function f_takeAngle(inText) {
        var value = Number(inText)
        if (isNaN(value))
            return
        angle = value
        c_canvas.requestPaint()
    }
    function f_takeDirection(inText) {
        var value = Number(inText)
        if (isNaN(value))
            return
        direction = value
        c_canvas.requestPaint()
    }
    // A refused text is neither sent nor drawn; the field says why.
    function f_sendAngle() {
        if (m_angleProblem !== "")
            return
        if (m_cmd)
            m_cmd.verAngle(c_angleInput.text)
        f_takeAngle(c_angleInput.text)
    }
    function f_sendDirection() {
        if (m_directionProblem !== "")
            return
        if (m_cmd)
            m_cmd.trx25DDirectionAngle(c_directionInput.text)
        f_takeDirection(c_directionInput.text)
    }

    onM_hubAngleTextChanged: if (!c_angleInput.activeFocus) c_angleInput.text = m_hubAngleText
    onM_hubDirectionTextChanged: if (!c_directionInput.activeFocus) c_directionInput.text = m_hubDirectionText
    onWidthChanged: c_canvas.requestPaint()
    onHeightChanged: c_canvas.requestPaint()

    Canvas {
        id: c_canvas
        anchors.fill: parent
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            var cx = width / 2
            var cy = height / 2
            var r = width / 2
            var toRad = Math.PI / 180
            var gradient = ctx.createRadialGradient(cx, cy, 0, cx, cy, r)
            gradient.addColorStop(0, Qt.rgba(180 / 255, 220 / 255, 1, 0.95))
            gradient.addColorStop(0.4, Qt.rgba(100 / 255, 180 / 255, 1, 0.6))
            gradient.addColorStop(0.8, Qt.rgba(30 / 255, 100 / 255, 200 / 255, 0.3))
            gradient.addColorStop(1, Qt.rgba(0, 0, 50 / 255, 0))
            ctx.fillStyle = gradient
            ctx.beginPath()
            ctx.moveTo(cx, cy)
            ctx.arc(cx, cy, r, (-c_gauge.direction - c_gauge.angle / 2) * toRad,
                    (-c_gauge.direction + c_gauge.angle / 2) * toRad, false)
            ctx.closePath()
            ctx.fill()
        }
    }

    component Label: Text {
        color: "#ffffff"
        font.pixelSize: 18
        verticalAlignment: Text.AlignVCenter
    }

    Grid {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        columns: 3
        spacing: 4
        verticalItemAlignment: Grid.AlignVCenter
        Label {
            text: qsTr("开角：")
        }
        MyTextInputStyle {
            id: c_angleInput
            objectName: "angleInput"
            width: 64
            maximumLength: 5
            color: c_gauge.m_angleProblem === "" || !activeFocus ? "#102a43" : "red"
            ReasonTip {
                m_reason: c_gauge.m_angleProblem
            }
            onAccepted: c_gauge.f_sendAngle()
            onTextChanged: if (!activeFocus) c_gauge.f_takeAngle(text)
            Component.onCompleted: text = c_gauge.m_hubAngleText
            onActiveFocusChanged: if (!activeFocus) text = c_gauge.m_hubAngleText
        }
        OnlyTextBtnStyle {
            objectName: "setAngle"
            width: 56
            height: 28
            text: qsTr("设置")
            enabled: c_gauge.m_angleProblem === ""
            onClicked: c_gauge.f_sendAngle()
        }
        Label {
            text: qsTr("朝向：")
        }
        MyTextInputStyle {
            id: c_directionInput
            objectName: "directionInput"
            width: 64
            maximumLength: 5
            color: c_gauge.m_directionProblem === "" || !activeFocus ? "#102a43" : "red"
            ReasonTip {
                m_reason: c_gauge.m_directionProblem
            }
            onAccepted: c_gauge.f_sendDirection()
            onTextChanged: if (!activeFocus) c_gauge.f_takeDirection(text)
            Component.onCompleted: text = c_gauge.m_hubDirectionText
            onActiveFocusChanged: if (!activeFocus) text = c_gauge.m_hubDirectionText
        }
        OnlyTextBtnStyle {
            objectName: "setDirection"
            width: 56
            height: 28
            text: qsTr("设置")
            enabled: c_gauge.m_directionProblem === ""
            onClicked: c_gauge.f_sendDirection()
        }
    }
}
