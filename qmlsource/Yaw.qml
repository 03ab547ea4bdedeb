import QtQuick

// Compass: the needle turns with the heading.
Item {
    id: c_gauge
    property real yaw: 0
    readonly property real m_yaw: Math.round(yaw * 10) / 10

    Image {
        anchors.fill: parent
        source: "image/compass.png"
        sourceSize: Qt.size(256, 256)
        smooth: true
    }
    Image {
        anchors.centerIn: parent
        width: parent.width * 0.8
        height: parent.height * 0.8
        source: "image/needle.svg"
        sourceSize: Qt.size(256, 256)
        rotation: c_gauge.m_yaw
        smooth: true
    }
    Rectangle {
        anchors.fill: c_reading
        anchors.margins: -3
        radius: 4
        color: "#000000"
        opacity: 0.45
    }
    Text {
        id: c_reading
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        color: "#ffff00"
        font.bold: true
        font.pointSize: Math.max(1, (c_gauge.width + c_gauge.height) * 0.0417)
        text: "Yaw : " + c_gauge.m_yaw.toFixed(1)
    }
}
