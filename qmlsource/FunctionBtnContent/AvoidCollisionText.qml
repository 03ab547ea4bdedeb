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
        // Yellow titles need a dark ground to be read.
        color: "#001d41"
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
                    // A narrow table makes the titles smaller, never cut.
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 8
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
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 8
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
        }
    }

    // The edges resize the table, never below 50 x 50; the left and top
    // edges keep the opposite edge where it is. Positions are taken in the
    // parent's coordinates, since the grips move with the table.
    component EdgeGrip: MouseArea {
        property bool m_horizontal: true
        property bool m_leading: false // left or top edge
        property real m_pressAt: 0
        property real m_startPos: 0
        property real m_startSize: 0
        cursorShape: m_horizontal ? Qt.SizeHorCursor : Qt.SizeVerCursor
        function f_along(mouse) {
            var p = mapToItem(c_table.parent, mouse.x, mouse.y)
            return m_horizontal ? p.x : p.y
        }
        onPressed: (mouse) => {
            m_pressAt = f_along(mouse)
            m_startPos = m_horizontal ? c_table.x : c_table.y
            m_startSize = m_horizontal ? c_table.width : c_table.height
        }
        onPositionChanged: (mouse) => {
            var delta = f_along(mouse) - m_pressAt
            var size = Math.max(50, m_leading ? m_startSize - delta : m_startSize + delta)
            var pos = m_leading ? m_startPos + m_startSize - size : m_startPos
            if (m_horizontal) {
                c_table.width = size
                c_table.x = pos
            } else {
                c_table.height = size
                c_table.y = pos
            }
        }
    }
    EdgeGrip {
        width: c_table.m_grip; height: parent.height; anchors.right: parent.right
    }
    EdgeGrip {
        width: c_table.m_grip; height: parent.height; anchors.left: parent.left; m_leading: true
    }
    EdgeGrip {
        width: parent.width; height: c_table.m_grip; anchors.bottom: parent.bottom; m_horizontal: false
    }
    EdgeGrip {
        width: parent.width; height: c_table.m_grip; anchors.top: parent.top; m_horizontal: false
        m_leading: true
    }
}
