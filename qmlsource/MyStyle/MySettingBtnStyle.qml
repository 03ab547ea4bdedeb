import QtQuick

// The small "set" button beside a panel input.
OnlyTextBtnStyle {
    text: qsTr("设置")
    implicitWidth: 56
    implicitHeight: 28
}
