import QtQuick
import QtQuick.Controls

// Combo box of the panels: white field, dark text, rounded frame.
ComboBox {
    id: c_combo
    property int m_pixelSize: 14
    font.pixelSize: m_pixelSize
    implicitHeight: 28
    opacity: enabled ? 1 : 0.5
    background: Rectangle {
        radius: 4
        color: "#ffffff"
        border.color: c_combo.activeFocus ? "#2f9be0" : "#9fb3c8"
    }
}
