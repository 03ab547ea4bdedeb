import QtQuick
import "PublicFunction.js" as PublicFunction

// Attitude indicator: the horizon turns with the roll and moves with the
// pitch; a warning shows when the head is tilted too far.
Item {
    id: c_gauge
    property real pitch: 0
    property real roll: 0
    readonly property real m_pitch: Math.round(pitch * 10) / 10
    readonly property real m_roll: Math.round(roll * 10) / 10
    readonly property bool m_warning: PublicFunction.f_attitudeWarning(m_pitch, m_roll)

    Image {
        anchors.fill: parent
        source: "image/back.png"
        sourceSize: Qt.size(256, 256)
        rotation: -c_gauge.m_roll
        smooth: true
    }
    Item {
        id: c_window
        anchors.centerIn: parent
        width: parent.width * 0.65
        height: parent.height * 0.65
        clip: true
        Image {
            id: c_face
            width: c_gauge.width
            height: c_gauge.height
            x: (c_window.width - width) / 2
            y: (c_window.height - height) / 2 + c_gauge.m_pitch * (height / 240)
            source: "image/face.png"
            sourceSize: Qt.size(256, 256)
            rotation: -c_gauge.m_roll
            smooth: true
        }
    }
    Image {
        anchors.fill: parent
        source: "image/ring.png"
        sourceSize: Qt.size(256, 256)
        rotation: -c_gauge.m_roll
        smooth: true
    }
    Image {
        anchors.fill: parent
        source: "image/case.png"
        sourceSize: Qt.size(256, 256)
        smooth: true
    }
    Text {
        anchors.bottom: parent.top
        anchors.bottomMargin: 4
        anchors.horizontalCenter: parent.horizontalCenter
        visible: c_gauge.m_warning
        color: "#ff3b30"
        font.bold: true
        font.pixelSize: Math.max(12, c_gauge.width * 0.09)
        text: qsTr("提示:姿态偏角过大！")
    }
    Rectangle {
        anchors.fill: c_readings
        anchors.margins: -3
        radius: 4
        color: "#000000"
        opacity: 0.45
    }
    Column {
        id: c_readings
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        Text {
            color: "#ffff00"
            font.bold: true
            font.pointSize: Math.max(1, (c_gauge.width + c_gauge.height) * 0.033)
            text: "Pitch : " + c_gauge.m_pitch.toFixed(1)
        }
        Text {
            color: "#ffff00"
            font.bold: true
            font.pointSize: Math.max(1, (c_gauge.width + c_gauge.height) * 0.033)
            text: "Roll : " + c_gauge.m_roll.toFixed(1)
        }
    }
}
