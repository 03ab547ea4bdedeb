import QtQuick
import QtQuick.Controls

// Slider with a thin groove that fills up to the handle.
Slider {
    id: c_slider
    property color m_fillColor: "#2f9be0"
    property color m_grooveColor: "#c8d3df"
    opacity: enabled ? 1 : 0.5
    background: Rectangle {
        x: c_slider.leftPadding
        y: c_slider.topPadding + c_slider.availableHeight / 2 - height / 2
        width: c_slider.availableWidth
        height: 4
        radius: 2
        color: c_slider.m_grooveColor
        Rectangle {
            width: c_slider.visualPosition * parent.width
            height: parent.height
            radius: 2
            color: c_slider.m_fillColor
        }
    }
    handle: Rectangle {
        x: c_slider.leftPadding + c_slider.visualPosition * (c_slider.availableWidth - width)
        y: c_slider.topPadding + c_slider.availableHeight / 2 - height / 2
        width: 16
        height: 16
        radius: 8
        color: c_slider.pressed ? "#e6eef7" : "#ffffff"
        border.color: c_slider.m_fillColor
    }
}
