import QtQuick
import QtQuick.Controls

// The window's running export: what it makes, how far it is (frames done,
// time left), whether another waits behind it, and a button to cancel it.
// m_queue is the export queue, set from C++; the bar shows while it runs.
Rectangle {
    id: c_exportBar
    property var m_queue: null
    readonly property bool m_running: m_queue !== null && m_queue.running === true

    visible: m_running
    width: 440
    height: c_column.height + 16
    radius: 6
    color: "#d90a2a50"
    border.color: "#8fceeb"

    onM_runningChanged: console.log("导出进度条：", m_running ? m_queue.name : "")

    Column {
        id: c_column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 8
        spacing: 4

        Text {
            id: c_name
            objectName: "c_exportName"
            width: parent.width
            elide: Text.ElideMiddle
            color: "white"
            font.pixelSize: 14
            text: c_exportBar.m_queue ? c_exportBar.m_queue.name : ""
        }
        Row {
            spacing: 8
            ProgressBar {
                id: c_bar
                objectName: "c_exportProgress"
                width: c_column.width - c_cancel.width - 8
                anchors.verticalCenter: parent.verticalCenter
                from: 0
                to: 1
                value: c_exportBar.m_queue ? c_exportBar.m_queue.progress : 0
            }
            Button {
                id: c_cancel
                objectName: "c_exportCancel"
                text: qsTr("取消导出")
                onClicked: if (c_exportBar.m_queue) c_exportBar.m_queue.cancel()
            }
        }
        Text {
            objectName: "c_exportFigures"
            color: "white"
            font.pixelSize: 13
            text: {
                if (!c_exportBar.m_queue)
                    return ""
                var figures = c_exportBar.m_queue.progressText
                return c_exportBar.m_queue.waiting ? figures + "  " + qsTr("（另有一项导出在等待）")
                                                   : figures
            }
        }
    }
}
