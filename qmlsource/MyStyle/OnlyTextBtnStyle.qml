import QtQuick
import QtQuick.Controls

// Text button drawn as two nested rounded rectangles; shrinks a little while pressed.
Button {
    id: c_btn
    property color m_externalRectColor: "#1b3a63"
    property color m_externalRectBorderColor: "#8fceeb"
    property color m_interalRectColor: "#2d5a8c"
    property color m_interalRectBorderColor: "#4f86b8"
    property color m_textColor: "#ffffff"
    property int m_pixelSize: Math.max(12, height * 0.45)

    padding: 0
    focusPolicy: Qt.NoFocus
    opacity: enabled ? 1 : 0.5
    scale: pressed ? 0.9 : 1
    Behavior on scale {
        NumberAnimation { duration: 100 }
    }

    background: Rectangle {
        radius: 6
        color: c_btn.m_externalRectColor
        border.color: c_btn.m_externalRectBorderColor
        border.width: 1
        Rectangle {
            anchors.fill: parent
            anchors.margins: 3
            radius: 4
            color: c_btn.m_interalRectColor
            border.color: c_btn.m_interalRectBorderColor
            border.width: 1
        }
    }
    contentItem: Text {
        text: c_btn.text
        color: c_btn.m_textColor
        font.pixelSize: c_btn.m_pixelSize
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
