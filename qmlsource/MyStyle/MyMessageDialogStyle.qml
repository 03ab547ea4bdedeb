import QtQuick
import QtQuick.Controls

// Modal Yes/No question; Yes runs m_function.
Dialog {
    id: c_dialog
    property string text: qsTr("确定要开始校准?这将需要100秒,在此过程中将无法进行任何操作!")
    property var m_function: null

    width: 360
    height: 220
    modal: true
    title: qsTr("确认校准")
    anchors.centerIn: parent
    padding: 10

    background: Rectangle {
        radius: 6
        color: "#1b3a63"
        border.color: "#8fceeb"
    }
    header: Label {
        text: c_dialog.title
        color: "#ffffff"
        font.pixelSize: 18
        font.bold: true
        padding: 10
    }
    contentItem: Text {
        text: c_dialog.text
        wrapMode: Text.Wrap
        color: "#ffffff"
        font.pixelSize: 16
    }
    footer: Row {
        layoutDirection: Qt.RightToLeft
        spacing: 10
        padding: 10
        OnlyTextBtnStyle {
            width: 80
            height: 32
            text: qsTr("Yes")
            onClicked: {
                c_dialog.close()
                if (typeof c_dialog.m_function === "function")
                    c_dialog.m_function()
            }
        }
        OnlyTextBtnStyle {
            width: 80
            height: 32
            text: qsTr("No")
            onClicked: c_dialog.close()
        }
    }
}
