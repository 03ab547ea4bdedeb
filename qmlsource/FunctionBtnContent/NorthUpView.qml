import QtQuick

// The fan picture and the overlays drawn on it, head-up or north-up. North-up
// turns the whole group about the sonar's apex by the heading, clockwise on
// screen (−heading counted counter-clockwise), so that the head's axis points
// at its heading and north is up. Every overlay keeps its maths in the fan's
// own coordinates (input is mapped back through the same turn). It takes
// effect only while a heading is live; otherwise the fan stays head-up.
// Head-up leaves the turn at rest and north-up changes only its angle, so the
// software renderer repaints little beyond the fan.
Item {
    id: c_view

    // The items of the group, in the fan's coordinates.
    default property alias m_content: c_turned.data
    // The display's choice (DisplayOrientation.northUp).
    property bool m_northUp: false
    // NavPlacement; null where the scene runs without one.
    property var m_placement: null
    // The sonar's apex in the group's coordinates: the centre of the turn.
    property real m_originX: 0
    property real m_originY: 0
    readonly property bool m_turned: m_northUp && m_placement !== null && m_placement.placed === true
    // Degrees clockwise on screen. Read only while turned, so head-up does not
    // follow the heading at all.
    readonly property real m_angle: m_turned ? m_placement.heading : 0

    Item {
        id: c_turned
        objectName: "northUpTurned"
        anchors.fill: parent
        transform: Rotation {
            id: c_turn
            origin.x: c_view.m_turned ? c_view.m_originX : 0
            origin.y: c_view.m_turned ? c_view.m_originY : 0
            angle: c_view.m_angle
        }
    }

    // North is straight up while the fan is turned.
    Item {
        id: c_northArrow
        objectName: "northArrow"
        visible: c_view.m_turned
        x: 16
        y: (c_view.height - height) / 2
        width: 28
        height: 52
        Canvas {
            id: c_arrowHead
            width: parent.width
            height: 30
            onPaint: {
                var ctx = getContext("2d")
                ctx.reset()
                ctx.fillStyle = "white"
                ctx.strokeStyle = Qt.rgba(0, 29 / 255, 65 / 255, 1)
                ctx.lineWidth = 1.5
                ctx.beginPath()
                ctx.moveTo(width / 2, 1)
                ctx.lineTo(width - 3, height - 1)
                ctx.lineTo(width / 2, height * 0.7)
                ctx.lineTo(3, height - 1)
                ctx.closePath()
                ctx.fill()
                ctx.stroke()
            }
        }
        Text {
            objectName: "northArrowLabel"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: c_arrowHead.bottom
            text: qsTr("北")
            color: "white"
            style: Text.Outline
            styleColor: Qt.rgba(0, 29 / 255, 65 / 255, 1)
            font.pixelSize: 16
            font.bold: true
        }
    }
}
