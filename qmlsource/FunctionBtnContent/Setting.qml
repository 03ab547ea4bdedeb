import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../MyStyle"

// The settings side panel at the right edge of the window. The standard
// user gets one short list; the developer and special-user levels get the
// working parameters, the sonar configuration and the display settings.
Rectangle {
    id: c_setting
    property var m_rootWindow: null
    property var m_hub: null
    property var m_cmd: null
    property var m_iniInfo: null
    property var m_languageSet: null
    property var m_functionBtn: null
    property var m_forbiddenMask: null
    property var m_warnMsgDialog: null
    property var m_messageDialog: null
    property var m_showImage: null

    readonly property int m_userStatus: m_hub ? Number(m_hub.m_userStatus) : 2
    readonly property bool m_isLite: m_userStatus === 2
    readonly property bool m_isOpen: m_rootWindow ? m_rootWindow.isSettingsOpen : false
    // Bumped on every language switch so that the language rows re-read it.
    property int m_languageRevision: 0

    property alias m_standardUserSetting: c_standard
    property alias m_workingParameters: c_working
    property alias m_sonarConfig: c_config
    property alias m_showSetting: c_show
    property alias m_tabBar: c_tabBar
    property alias m_upgradeDialog: c_upgradeDialog
    readonly property bool m_posture: c_show.m_posture

    width: m_isOpen && m_rootWindow ? m_rootWindow.width - m_rootWindow.mainContentWidth : 0
    visible: width > 1
    z: 997
    color: "#729cd1"
    border.width: 1
    border.color: Qt.rgba(119 / 255, 137 / 255, 156 / 255, 1)
    layer.enabled: true
    layer.textureSize: Qt.size(width * 2, height * 2)

    Behavior on width {
        NumberAnimation { duration: 300; easing.type: Easing.OutCubic }
    }

    function f_close() {
        if (m_rootWindow)
            m_rootWindow.f_setSettingsOpen(false)
    }
    function f_showMask() {
        if (m_forbiddenMask)
            m_forbiddenMask.visible = true
    }
    function f_pressZero() {
        f_showMask()
        m_cmd.pressZeroSetting()
    }
    function f_versionInfo() {
        f_showMask()
        m_cmd.getVersionInfo()
    }
    function f_upgrade() {
        if (m_cmd.updateApp())
            c_upgradeDialog.open()
    }
    function f_languageIndex(inRevision) {
        if (!m_languageSet)
            return 0
        return m_languageSet.getLanguageIdx(m_languageSet.getCurrentLanguage())
    }
    function f_chooseLanguage(inIndex, inText) {
        if (!m_languageSet || !inText)
            return
        m_languageSet.setLanguage(m_languageSet.getLanguageName(inIndex))
        m_languageRevision += 1
    }
    function f_setEmitText(inValue) {
        if (m_functionBtn)
            m_functionBtn.emitText = inValue
    }
    function f_isStarted() {
        return m_functionBtn ? m_functionBtn.m_start === true : false
    }
    function f_warn(inTitle, inText) {
        if (!m_warnMsgDialog)
            return
        m_warnMsgDialog.title = inTitle
        m_warnMsgDialog.m_text = inText
        m_warnMsgDialog.open()
    }
    function f_message(inText) {
        f_warn(qsTranslate("WarnMsgDialog", "提示"), inText)
    }
    function f_setSonarIp(inIp, inWarnTitle, inStartedText, inConfirmText, inFormatText) {
        // The address rule holds before anything is confirmed.
        if (!m_cmd || m_cmd.settingProblem("sonarIp", String(inIp)) !== "") {
            f_message(inFormatText)
            return
        }
        if (f_isStarted()) {
            f_warn(inWarnTitle, inStartedText)
            return
        }
        f_message(inConfirmText)
        if (m_warnMsgDialog)
            m_warnMsgDialog.m_sonarDefaultIp = inIp
    }
    function f_confirmCompass(inTitle, inText) {
        if (!m_messageDialog)
            return
        m_messageDialog.title = inTitle
        m_messageDialog.text = inText
        m_messageDialog.m_function = function () {
            c_setting.f_showMask()
            c_setting.m_cmd.compassSetting()
        }
        m_messageDialog.open()
    }

    Connections {
        target: c_setting.m_languageSet
        ignoreUnknownSignals: true
        function onLanguageChanged() { c_setting.m_languageRevision += 1 }
    }

    Rectangle {
        id: c_titleBar
        x: 6
        y: 6
        width: parent.width - 12
        height: parent.height * 0.055
        color: "#001d41"
        Text {
            objectName: "settingTitle"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr(" 设置")
            color: "#ffffff"
            font.pixelSize: Math.max(10, c_titleBar.height * 0.5)
        }
        Text {
            id: c_closeMark
            objectName: "settingClose"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "✖ "
            font.pixelSize: Math.max(10, c_titleBar.height * 0.7)
            color: c_closeArea.containsMouse || c_closeArea.pressed ? "#FF6666" : "#ffffff"
            scale: c_closeArea.pressed ? 0.8 : 1
            Behavior on scale {
                NumberAnimation { duration: 150 }
            }
            MouseArea {
                id: c_closeArea
                anchors.fill: parent
                hoverEnabled: true
                onReleased: (mouse) => {
                    if (containsMouse)
                        c_setting.f_close()
                }
            }
        }
    }

    Item {
        id: c_content
        x: 6
        y: c_titleBar.y + c_titleBar.height
        width: parent.width - 12
        height: parent.height * 0.945 - 12

        Rectangle {
            anchors.fill: parent
            visible: c_setting.m_isLite
            color: Qt.rgba(197 / 255, 221 / 255, 1, 1)
            StandardUserSetting {
                id: c_standard
                anchors.fill: parent
                m_hub: c_setting.m_hub
                m_cmd: c_setting.m_cmd
                m_iniInfo: c_setting.m_iniInfo
                m_languageSet: c_setting.m_languageSet
                m_panel: c_setting
                m_userStatus: c_setting.m_userStatus
            }
        }

        Item {
            anchors.fill: parent
            visible: !c_setting.m_isLite
            Rectangle {
                id: c_tabBar
                property int currentIndex: 2
                width: parent.width
                height: parent.height * 0.08
                color: Qt.rgba(167 / 255, 191 / 255, 1, 1)
                border.color: "#ffffff"
                Row {
                    anchors.fill: parent
                    Repeater {
                        model: [qsTr("工作参数"), qsTr("声呐配置"), qsTr("显示设置")]
                        Rectangle {
                            objectName: "tab" + index
                            width: c_tabBar.width / 3
                            height: c_tabBar.height
                            color: "transparent"
                            border.width: 2
                            border.color: index === c_tabBar.currentIndex ? "red" : "blue"
                            scale: c_tabArea.pressed ? 0.9 : 1
                            Text {
                                anchors.fill: parent
                                anchors.margins: 4
                                text: modelData
                                font.pixelSize: Math.min(17, c_tabBar.height * 0.5)
                                fontSizeMode: Text.Fit
                                wrapMode: Text.WordWrap
                                maximumLineCount: 2
                                minimumPixelSize: 12
                                elide: Text.ElideRight
                                color: "#000000"
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                            MouseArea {
                                id: c_tabArea
                                anchors.fill: parent
                                onClicked: c_tabBar.currentIndex = index
                            }
                        }
                    }
                }
            }
            StackLayout {
                anchors.top: c_tabBar.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                currentIndex: c_tabBar.currentIndex
                WorkingParameters {
                    id: c_working
                    m_hub: c_setting.m_hub
                    m_cmd: c_setting.m_cmd
                    m_iniInfo: c_setting.m_iniInfo
                    m_languageSet: c_setting.m_languageSet
                    m_panel: c_setting
                    m_userStatus: c_setting.m_userStatus
                }
                SonarConfig {
                    id: c_config
                    m_hub: c_setting.m_hub
                    m_cmd: c_setting.m_cmd
                    m_iniInfo: c_setting.m_iniInfo
                    m_languageSet: c_setting.m_languageSet
                    m_panel: c_setting
                    m_userStatus: c_setting.m_userStatus
                }
                ShowSetting {
                    id: c_show
                    m_hub: c_setting.m_hub
                    m_cmd: c_setting.m_cmd
                    m_iniInfo: c_setting.m_iniInfo
                    m_languageSet: c_setting.m_languageSet
                    m_panel: c_setting
                    m_userStatus: c_setting.m_userStatus
                }
            }
        }
    }

    UpgradeDialog {
        id: c_upgradeDialog
        m_cmd: c_setting.m_cmd
        m_forbiddenMask: c_setting.m_forbiddenMask
    }
}
