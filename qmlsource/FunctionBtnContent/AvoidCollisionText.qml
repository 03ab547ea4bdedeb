import QtQuick
import QtQuick.Controls
import "../OverlayMath.js" as OverlayMath

// The obstacle targets as a table; the header row drags the table, its
// edges resize it.
Rectangle {
    id: c_table

    property var m_hub: null
    property var m_targets: []
    readonly property alias m_rowCount: c_list.count
    readonly property real m_grip: 5

    color: Qt.rgba(197 / 255, 221 / 255, 255 / 255, 1)
    opacity: 0.6
    z: 996

    function f_updateAvoidCollisionMsgs(inMsgs) {
        var parsed = OverlayMath.f_parseTargets(inMsgs)
        for (var i = 0; i < parsed.malformed; ++i)
            console.log("避碰目标信息有误，不足3 个")
        m_targets = parsed.targets
    }

    Connections {
        target: c_table.m_hub
        function onSigUpdateAvoidCollisionMsgs(inMsgs) { c_table.f_updateAvoidCollisionMsgs(inMsgs) }
    }

    Rectangle {
        id: c_header
        width: parent.width
        height: parent.height / 11
        color: "white"
        Row {
            anchors.fill: parent
            Repeater {
                model: ["X", "Y", qsTr("强度")]
                Text {
                    required property string modelData
                    width: c_header.width / 3
                    height: c_header.height
                    text: modelData
                    color: "yellow"
                    font.pixelSize: Math.max(1, c_table.height / 15)
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
        MouseArea {
            anchors.fill: parent
            anchors.margins: c_table.m_grip
            drag.target: c_table
        }
    }

    ListView {
        id: c_list
        anchors.top: c_header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        model: c_table.m_targets
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        delegate: Rectangle {
            id: c_row
            required property var modelData
            width: c_list.width
            height: c_header.height
            color: "black"
            Row {
                anchors.fill: parent
                Repeater {
                    model: [c_row.modelData.x.toFixed(2), c_row.modelData.y.toFixed(2),
                            String(c_row.modelData.strength)]
                    Text {
                        required property string modelData
                        width: c_list.width / 3
                        height: parent.height
                        text: modelData
                        color: "white"
                        font.pixelSize: Math.max(1, c_table.height / 15)
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
        }
    }

    // Right and bottom edges resize the table, never below 50 x 50.
    MouseArea {
        width: c_table.m_grip
        height: parent.height
        anchors.right: parent.right
        cursorShape: Qt.SizeHorCursor
        property real m_pressX: 0
        onPressed: (mouse) => m_pressX = mouse.x
        onPositionChanged: (mouse) => c_table.width = Math.max(50, c_table.width + mouse.x - m_pressX)
    }
    MouseArea {
        width: parent.width
        height: c_table.m_grip
        anchors.bottom: parent.bottom
        cursorShape: Qt.SizeVerCursor
        property real m_pressY: 0
        onPressed: (mouse) => m_pressY = mouse.y
        onPositionChanged: (mouse) => c_table.height = Math.max(50, c_table.height + mouse.y - m_pressY)
    }
}
