import QtQuick
import QtQuick.Controls
import "PublicFunction.js" as PublicFunction

// Footer: connection state, recording/playback state, the tips list and the
// version by user level.
Rectangle {
    id: c_footer
    property string m_sonarStatusText: qsTr("未连接")
    property bool tipsExpanded: false
    property alias m_tipsListView: c_tipsListView
    // Bound by the window from the state hub and the start-up values.
    property int m_userStatus: 2
    property bool m_isSavingFile: false
    property bool m_isReadingFile: false
    property string m_versionNum
    property string m_buildTime
    readonly property int m_maxTips: 50
    readonly property int m_lineHeight: 28
    readonly property string m_fileStateText: m_isSavingFile && m_isReadingFile
        ? qsTr("保存回放中")
        : m_isSavingFile ? qsTr("保存中") : m_isReadingFile ? qsTr("回放中") : ""
    // The level by the names of "--user-level" (0 developer, 1 special, 2 standard).
    function f_levelName(inUserStatus) {
        if (inUserStatus === 0)
            return qsTr("开发者")
        if (inUserStatus === 1)
            return qsTr("特殊用户")
        return qsTr("标准用户")
    }
    readonly property string m_versionText: PublicFunction.f_versionText(
        f_levelName(m_userStatus), m_versionNum, m_buildTime)

    // Failures the user has not read yet, oldest first: the newest tips
    // would scroll them away, so they stay over the tips list until clicked.
    property var m_unreadWarnings: []
    readonly property string m_warningText: m_unreadWarnings.length === 0 ? ""
        : m_unreadWarnings[0] + (m_unreadWarnings.length > 1
                                 ? "  (+" + (m_unreadWarnings.length - 1) + ")" : "")

    function f_addTipsText(inMsg) {
        PublicFunction.f_appendLimited(c_tipsModel, { "m_text": String(inMsg), "m_warning": false }, m_maxTips)
        c_tipsListView.positionViewAtEnd()
        console.log("提示：", inMsg)
    }

    // A failure: red in the list, and shown until the user clicks it.
    function f_addWarningText(inMsg) {
        PublicFunction.f_appendLimited(c_tipsModel, { "m_text": String(inMsg), "m_warning": true }, m_maxTips)
        c_tipsListView.positionViewAtEnd()
        m_unreadWarnings = m_unreadWarnings.concat([String(inMsg)])
        console.log("警告：", inMsg)
    }

    function f_readWarning() {
        m_unreadWarnings = m_unreadWarnings.slice(1)
    }

    height: m_lineHeight
    color: "#4b627f"
    z: 999

    onM_sonarStatusTextChanged: console.log("状态：", m_sonarStatusText)

    component Separator: Item {
        width: 2
        height: c_footer.height * 0.8
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        Rectangle {
            anchors.fill: parent
            color: "#334e70"
        }
        Rectangle {
            anchors.right: parent.right
            width: 1
            height: parent.height
            color: "#687e9a"
        }
    }

    ListModel {
        id: c_tipsModel
    }

    Row {
        id: c_leftPart
        height: parent.height
        anchors.left: parent.left
        spacing: 8
        Text {
            id: c_statusText
            leftPadding: 10
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            color: "#ffffff"
            font.pixelSize: c_footer.height * 0.6
            text: c_footer.m_sonarStatusText
        }
        Separator {}
        Text {
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            color: "#ffffff"
            font.pixelSize: c_footer.height * 0.6
            text: c_footer.m_fileStateText
        }
        Separator {}
    }

    // One line high, five when expanded; it grows upwards over the image.
    ListView {
        id: c_tipsListView
        anchors.left: c_leftPart.right
        anchors.leftMargin: 8
        anchors.right: c_rightPart.left
        anchors.rightMargin: 8
        anchors.bottom: parent.bottom
        height: c_footer.tipsExpanded ? 5 * c_footer.m_lineHeight : c_footer.m_lineHeight
        Behavior on height {
            NumberAnimation { duration: 300; easing.type: Easing.OutCubic }
        }
        clip: true
        model: c_tipsModel
        boundsBehavior: Flickable.StopAtBounds
        onHeightChanged: positionViewAtEnd()
        delegate: Rectangle {
            required property int index
            required property string m_text
            required property bool m_warning
            width: ListView.view.width
            height: c_footer.m_lineHeight
            color: m_warning ? "#a83232" : index % 2 === 0 ? "#5b627f" : "#5b626f"
            border.color: "#c0c0c0"
            border.width: 1
            Text {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideMiddle
                color: "#ffffff"
                font.pixelSize: c_footer.m_lineHeight * 0.5
                text: parent.m_text
            }
        }
    }

    Rectangle {
        objectName: "c_warningTip"
        anchors.fill: c_tipsListView
        anchors.topMargin: c_tipsListView.height - c_footer.m_lineHeight
        visible: c_footer.m_warningText !== ""
        color: "#c62828"
        border.color: "#ffd0d0"
        border.width: 1
        Text {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideMiddle
            color: "#ffffff"
            font.bold: true
            font.pixelSize: c_footer.m_lineHeight * 0.5
            text: c_footer.m_warningText
        }
        MouseArea {
            anchors.fill: parent
            onClicked: c_footer.f_readWarning()
        }
    }

    Row {
        id: c_rightPart
        height: parent.height
        anchors.right: parent.right
        anchors.rightMargin: 10
        spacing: 8
        Item {
            width: parent.height
            height: parent.height
            Image {
                id: c_moreIcon
                anchors.fill: parent
                anchors.margins: 3
                source: "image/icon-more.svg"
                sourceSize: Qt.size(64, 64)
                rotation: c_footer.tipsExpanded ? 180 : 0
                scale: c_moreArea.pressed ? 0.8 : 1
                Behavior on scale {
                    NumberAnimation { duration: 150 }
                }
            }
            MouseArea {
                id: c_moreArea
                anchors.fill: parent
                onClicked: c_footer.tipsExpanded = !c_footer.tipsExpanded
            }
        }
        Separator {}
        Text {
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            color: "#ffffff"
            font.pixelSize: c_footer.height * 0.5
            text: c_footer.m_versionText
        }
    }
}
