import QtQuick
import QtQuick.Controls

// Single-line input of the panels.
TextField {
    id: c_input
    font.pixelSize: 14
    implicitHeight: 28
    selectByMouse: true
    color: "#102a43"
    opacity: enabled ? 1 : 0.5
    background: Rectangle {
        radius: 4
        color: "#ffffff"
        border.color: c_input.activeFocus ? "#2f9be0" : "#9fb3c8"
    }
}
