import QtQuick
import QtQuick.Controls

// Message dialog: a text in a white box with Cancel and OK. When a default
// sonar address is set, OK also sends it to the head.
Dialog {
    id: c_dialog
    property string m_text
    property string m_sonarDefaultIp
    // The command layer that takes the default address.
    property var m_cmdDialog: null

    width: 300
    height: 240
    modal: true
    title: qsTr("提示")
    anchors.centerIn: parent
    padding: 10

    onClosed: m_sonarDefaultIp = ""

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
        elide: Label.ElideRight
    }
    contentItem: Rectangle {
        color: "#ffffff"
        radius: 4
        Flickable {
            anchors.fill: parent
            anchors.margins: 8
            clip: true
            contentHeight: c_msg.implicitHeight
            Text {
                id: c_msg
                width: parent.width
                text: c_dialog.m_text
                wrapMode: Text.Wrap
                font.pixelSize: 18
                color: "#102a43"
            }
        }
    }
    footer: Row {
        layoutDirection: Qt.RightToLeft
        spacing: 10
        padding: 10
        OnlyTextBtnStyle {
            width: 80
            height: 32
            text: qsTr("OK")
            onClicked: {
                if (c_dialog.m_sonarDefaultIp !== "" && c_dialog.m_cmdDialog)
                    c_dialog.m_cmdDialog.setDevDefaultIp(c_dialog.m_sonarDefaultIp)
                c_dialog.close()
            }
        }
        OnlyTextBtnStyle {
            width: 80
            height: 32
            text: qsTr("Cancel")
            onClicked: c_dialog.close()
        }
    }
}
