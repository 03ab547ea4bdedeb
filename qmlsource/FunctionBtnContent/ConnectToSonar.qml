import QtQuick
import QtQuick.Controls
import "../MyStyle"

// Choosing a sonar by hand (developer and special-user levels): the sonars
// the search finds, an address input, search and connect.
Rectangle {
    id: c_connect
    property var m_hub: null
    // The command layer: its address rule decides what may be connected to.
    property var m_cmd: null
    property var m_content: parent
    property bool m_searching: true
    property bool m_tryConnecting: false
    readonly property var m_found: m_hub && m_hub.searchedNameAndIp ? m_hub.searchedNameAndIp : []
    readonly property alias m_ipInput: c_ip
    readonly property alias m_list: c_list
    readonly property string m_addressProblem: f_addressProblem(c_ip.text)

    width: Math.max(450, (m_content ? m_content.width : 0) * 0.35)
    height: Math.max(250, (m_content ? m_content.height : 0) * 0.45)
    anchors.centerIn: parent
    z: 999
    visible: false
    color: "#d0e5ff"
    border.width: 2
    border.color: "#d9eaff"

    function f_tryConnectFailed(inMsg) {
        m_tryConnecting = false
    }
    function f_addressOf(inEntry) {
        var lines = String(inEntry).split("\n")
        return lines.length > 1 ? lines[1] : ""
    }
    function f_addressProblem(inText) {
        if (!m_cmd)
            return qsTr("ip地址格式错误，例如：192.168.1.100")
        return m_cmd.settingProblem("sonarAddress", String(inText))
    }
    function f_search() {
        m_searching = !m_searching
        m_hub.sigSearching(m_searching)
    }
    function f_connectOrStop() {
        if (m_tryConnecting) {
            m_hub.sigConnecting(false, c_ip.text)
            m_tryConnecting = false
            return
        }
        if (m_addressProblem === "") {
            m_hub.sigConnecting(true, c_ip.text)
            m_tryConnecting = true
        } else {
            m_hub.sigTipsCMD(qsTr("ip地址格式错误，例如：192.168.1.100"))
        }
    }

    onVisibleChanged: {
        if (visible) {
            m_searching = true
            m_tryConnecting = false
            c_ip.forceActiveFocus()
        } else if (m_hub) {
            m_hub.sigCreateSearchThread(false)
        }
    }
    onM_foundChanged: {
        if (c_ip.text === "" && m_found.length > 0 && c_list.currentIndex >= 0
                && c_list.currentIndex < m_found.length)
            c_ip.text = f_addressOf(m_found[c_list.currentIndex])
    }

    // Clicks do not fall through to the picture underneath.
    MouseArea {
        anchors.fill: parent
    }

    Rectangle {
        id: c_title
        x: 2
        y: 2
        width: parent.width - 4
        height: parent.height * 0.1
        color: "#006484"
        Text {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr(" 连接声呐")
            color: "#ffffff"
            font.pixelSize: Math.max(10, c_title.height * 0.55)
        }
        Text {
            objectName: "connectClose"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "✖ "
            font.pixelSize: Math.max(10, c_title.height * 0.7)
            color: c_closeArea.containsMouse || c_closeArea.pressed ? "#FF6666" : "#ffffff"
            scale: c_closeArea.pressed ? 0.8 : 1
            Behavior on scale {
                NumberAnimation { duration: 150 }
            }
            MouseArea {
                id: c_closeArea
                anchors.fill: parent
                hoverEnabled: true
                onReleased: c_closeTimer.start()
            }
        }
    }
    Timer {
        id: c_closeTimer
        interval: 100
        onTriggered: {
            if (c_connect.m_hub) {
                // Closed while a lost head was to be connected again: the
                // dead connection goes too.
                if (c_connect.m_hub.headLost && c_connect.m_cmd)
                    c_connect.m_cmd.disconnected()
                c_connect.m_hub.f_setConnectStatusNone()
            }
            c_connect.visible = false
        }
    }

    Item {
        id: c_body
        anchors.top: c_title.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        anchors.margins: 8

        // Above the list, in a line of its own, so it never covers an entry.
        Text {
            id: c_status
            objectName: "connectStatus"
            x: 10
            y: 2
            width: parent.width - 20
            height: 22
            visible: c_connect.m_tryConnecting || c_connect.m_searching
            text: c_connect.m_tryConnecting ? qsTr("连接中") : qsTr("搜索中")
            color: "#004c65"
            font.pixelSize: 16
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }

        ListView {
            id: c_list
            objectName: "foundSonars"
            x: 10
            y: c_status.y + c_status.height + 2
            width: parent.width - 20
            height: parent.height * 0.7 - c_status.height
            clip: true
            spacing: 2
            model: c_connect.m_found
            currentIndex: 0
            delegate: Rectangle {
                objectName: "found" + index
                width: c_list.width
                height: c_list.height / 3 - 2
                color: ListView.isCurrentItem ? "#6cc0db" : "#cae4f6"
                Text {
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    verticalAlignment: Text.AlignVCenter
                    text: modelData
                    color: "#004c65"
                    font.pixelSize: Math.max(9, parent.height * 0.32)
                    elide: Text.ElideRight
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        c_list.currentIndex = index
                        c_ip.text = c_connect.f_addressOf(modelData)
                    }
                }
            }
        }

        Row {
            anchors.top: c_list.bottom
            anchors.topMargin: 8
            x: 10
            width: parent.width - 20
            height: Math.min(40, parent.height - c_list.height - 20)
            spacing: 8
            Text {
                text: "IP:"
                height: parent.height
                verticalAlignment: Text.AlignVCenter
                color: "#004c65"
                font.pixelSize: 16
            }
            MyTextInputStyle {
                id: c_ip
                objectName: "connectIp"
                width: parent.width - 60 - 2 * 90 - 24
                height: parent.height
                maximumLength: 15
                enabled: !c_connect.m_tryConnecting
                color: c_connect.m_addressProblem === "" ? "#000000" : "red"
                onAccepted: c_connect.f_connectOrStop()
                ReasonTip {
                    m_reason: c_connect.m_addressProblem
                }
            }
            OnlyTextBtnStyle {
                objectName: "searchButton"
                width: 90
                height: parent.height
                m_pixelSize: 16
                text: c_connect.m_searching ? qsTr("停止") : qsTr("查找")
                onClicked: c_connect.f_search()
            }
            OnlyTextBtnStyle {
                objectName: "connectButton"
                width: 90
                height: parent.height
                m_pixelSize: 16
                text: c_connect.m_tryConnecting ? qsTr("停止") : qsTr("连接")
                onClicked: c_connect.f_connectOrStop()
            }
        }
    }

    Connections {
        target: c_connect.m_hub
        ignoreUnknownSignals: true
        function onSigTryConnectFailed(inMsg) { c_connect.f_tryConnectFailed(inMsg) }
        function onConnectStatusChanged() {
            if (Number(c_connect.m_hub.m_connectStatus) === 2)
                c_connect.visible = false
        }
        // A lost head connected again: the station was connected all along.
        function onHeadLostChanged() {
            if (!c_connect.m_hub.headLost)
                c_connect.visible = false
        }
    }
}
