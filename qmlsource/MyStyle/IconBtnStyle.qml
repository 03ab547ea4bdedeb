import QtQuick
import QtQuick.Controls

// Square icon button as high as its row: the icon fills it and shrinks while
// pressed; hovering shows the tool tip for a second.
Button {
    id: c_btn
    property url m_icon
    property string m_toolTip
    property real m_ratio: 0.6
    property int m_duration: 200

    implicitWidth: height
    width: height
    padding: 0
    hoverEnabled: true
    opacity: enabled ? 1 : 0.5
    focusPolicy: Qt.NoFocus

    ToolTip.visible: m_toolTip !== "" && hovered
    ToolTip.timeout: 1000
    ToolTip.text: m_toolTip

    background: Item {}
    contentItem: Item {
        Image {
            id: c_icon
            anchors.centerIn: parent
            width: parent.width
            height: parent.height
            source: c_btn.m_icon
            sourceSize: Qt.size(128, 128)
            fillMode: Image.PreserveAspectFit
            smooth: true
            mipmap: true
            scale: c_btn.pressed ? c_btn.m_ratio : 1
            Behavior on scale {
                NumberAnimation { duration: c_btn.m_duration }
            }
        }
    }
}
