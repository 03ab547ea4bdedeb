import QtQuick
import QtQuick.Controls
import "../MyStyle"

// The common row of the image-side sliders: icon with its tool tip, optional
// down and up triangles around a snapping slider that reports only when
// released, and the yellow value text in a square at the right end.
Item {
    id: c_sliderRow
    property url m_icon
    property string m_toolTip
    property bool m_hasTriangles: true
    property string m_valueText
    property real m_valueBoxWidth: height
    property alias from: c_slider.from
    property alias to: c_slider.to
    property alias stepSize: c_slider.stepSize
    property alias value: c_slider.value
    readonly property alias pressed: c_slider.pressed
    readonly property alias m_slider: c_slider

    // The user let go of the slider somewhere other than where it was taken.
    signal sigMoved(real value)
    signal sigDown()
    signal sigUp()

    property real m_pressValue: 0

    IconBtnStyle2 {
        id: c_icon
        objectName: "sliderIcon"
        height: c_sliderRow.height
        m_icon: c_sliderRow.m_icon
        m_toolTip: c_sliderRow.m_toolTip
        m_ratio: 1
        // The icon only carries the tool tip.
        onClicked: {}
    }
    Image {
        id: c_down
        objectName: "sliderDown"
        visible: c_sliderRow.m_hasTriangles
        anchors.left: c_icon.right
        anchors.verticalCenter: parent.verticalCenter
        width: visible ? c_sliderRow.height * 0.8 : 0
        height: c_sliderRow.height * 0.8
        source: "../image/icon-triangle.png"
        sourceSize: Qt.size(64, 64)
        opacity: c_sliderRow.enabled ? 1 : 0.5
        Rectangle {
            anchors.fill: parent
            color: "red"
            opacity: 0.45
            radius: width / 2
            visible: c_downArea.containsMouse
        }
        MouseArea {
            id: c_downArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: c_sliderRow.sigDown()
        }
    }
    SliderStyle {
        id: c_slider
        objectName: "slider"
        anchors.left: c_down.right
        anchors.right: c_up.left
        anchors.leftMargin: 2
        anchors.rightMargin: 2
        anchors.verticalCenter: parent.verticalCenter
        height: c_sliderRow.height
        snapMode: Slider.SnapAlways
        live: false
        m_fillColor: "#ffd23f"
        onPressedChanged: {
            if (pressed) {
                c_sliderRow.m_pressValue = value
            } else if (value !== c_sliderRow.m_pressValue) {
                c_sliderRow.sigMoved(value)
            }
        }
    }
    Image {
        id: c_up
        objectName: "sliderUp"
        visible: c_sliderRow.m_hasTriangles
        anchors.right: c_valueBox.left
        anchors.verticalCenter: parent.verticalCenter
        width: visible ? c_sliderRow.height * 0.8 : 0
        height: c_sliderRow.height * 0.8
        source: "../image/icon-triangle.png"
        sourceSize: Qt.size(64, 64)
        rotation: 180
        opacity: c_sliderRow.enabled ? 1 : 0.5
        Rectangle {
            anchors.fill: parent
            color: "red"
            opacity: 0.45
            radius: width / 2
            visible: c_upArea.containsMouse
        }
        MouseArea {
            id: c_upArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: c_sliderRow.sigUp()
        }
    }
    Rectangle {
        id: c_valueBox
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: c_sliderRow.m_valueBoxWidth
        height: c_sliderRow.height
        color: "#66000000"
        Text {
            objectName: "sliderValue"
            anchors.centerIn: parent
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: c_sliderRow.m_valueText
            color: "#ffff00"
            font.family: "Courier"
            font.pointSize: 10
            font.bold: true
            fontSizeMode: Text.HorizontalFit
            minimumPointSize: 6
        }
    }
}
