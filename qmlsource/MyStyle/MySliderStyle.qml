import QtQuick

// The image-side sliders: the panel slider on a translucent dark strip with
// its value beside it.
Item {
    id: c_root
    property alias from: c_slider.from
    property alias to: c_slider.to
    property alias value: c_slider.value
    property alias stepSize: c_slider.stepSize
    property alias pressed: c_slider.pressed
    property string m_valueText: String(c_slider.value)
    signal moved()

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "#000000"
        opacity: 0.25
    }
    SliderStyle {
        id: c_slider
        anchors.left: parent.left
        anchors.right: c_text.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        onMoved: c_root.moved()
    }
    Text {
        id: c_text
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 48
        horizontalAlignment: Text.AlignRight
        color: "#ffffff"
        font.pixelSize: Math.max(12, c_root.height * 0.5)
        text: c_root.m_valueText
    }
}
