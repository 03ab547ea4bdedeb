import QtQuick

// On/off switch; a click flips it and reports the new state.
Item {
    id: c_switch
    property bool checked: true
    property color m_onColor: "#2f9be0"
    property color m_offColor: "#7d8a9c"
    signal toggled(bool checked)

    implicitWidth: 44
    implicitHeight: 22
    opacity: enabled ? 1 : 0.5

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: c_switch.checked ? c_switch.m_onColor : c_switch.m_offColor
        Behavior on color {
            ColorAnimation { duration: 120 }
        }
        Rectangle {
            width: parent.height - 4
            height: width
            radius: width / 2
            y: 2
            x: c_switch.checked ? parent.width - width - 2 : 2
            color: "#ffffff"
            Behavior on x {
                NumberAnimation { duration: 120; easing.type: Easing.OutCubic }
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: {
            c_switch.checked = !c_switch.checked
            c_switch.toggled(c_switch.checked)
        }
    }
}
