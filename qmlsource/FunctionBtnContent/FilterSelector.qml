import QtQuick

// Three equal cells "1", "2", "3"; a highlight slides under the chosen one.
Rectangle {
    id: c_selector
    property int m_current: 1
    signal chosen(string digit)

    radius: 8
    color: Qt.rgba(227 / 255, 233 / 255, 247 / 255, 1)
    border.width: 2
    border.color: "#77899C"
    opacity: enabled ? 1 : 0.5

    Rectangle {
        id: c_highlight
        width: c_selector.width / 3
        height: c_selector.height
        radius: 8
        color: "#1a4d99"
        x: c_selector.m_current * width
        Behavior on x {
            NumberAnimation { duration: 200; easing.type: Easing.OutCubic }
        }
    }
    Row {
        anchors.fill: parent
        Repeater {
            model: ["1", "2", "3"]
            Item {
                width: c_selector.width / 3
                height: c_selector.height
                Text {
                    anchors.centerIn: parent
                    text: modelData
                    font.pixelSize: Math.max(10, c_selector.height * 0.55)
                    font.bold: index === c_selector.m_current
                    color: index === c_selector.m_current ? "#ffffff" : "#77899C"
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        c_selector.m_current = index
                        c_selector.chosen(modelData)
                    }
                }
            }
        }
    }
}
