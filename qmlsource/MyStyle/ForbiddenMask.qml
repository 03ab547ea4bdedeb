import QtQuick

// Covers its parent and swallows every input while a device operation runs.
Rectangle {
    id: c_mask
    anchors.fill: parent
    visible: false
    z: 999
    color: "#d3d3d3"
    opacity: 0.5

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        preventStealing: true
        onWheel: (wheel) => wheel.accepted = true
    }
    AnimatedImage {
        anchors.centerIn: parent
        width: 200
        height: 200
        source: "../image/loading.gif"
        playing: c_mask.visible
    }
}
