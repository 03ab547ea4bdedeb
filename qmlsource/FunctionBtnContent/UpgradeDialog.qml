import QtQuick
import QtQuick.Controls
import "PanelLogic.js" as PanelLogic
import "../MyStyle"

// Times the wait while the sonar writes a new firmware image (the image
// itself is sent by the command layer) and blocks the window meanwhile.
Dialog {
    id: c_upgrade
    property var m_cmd: null
    property var m_forbiddenMask: null
    property int m_step: 0
    readonly property bool m_done: m_step >= PanelLogic.kUpgradeSteps

    width: 400
    height: 200
    modal: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: Overlay.overlay
    title: qsTranslate("StandardUserSetting", " 升级程序")
    padding: 12

    onOpened: {
        if (m_forbiddenMask)
            m_forbiddenMask.visible = true
        m_step = 0
        c_timer.start()
    }
    onClosed: {
        c_timer.stop()
        m_step = 0
        if (m_forbiddenMask)
            m_forbiddenMask.visible = false
    }

    Timer {
        id: c_timer
        interval: 20
        repeat: true
        onTriggered: {
            c_upgrade.m_step += 1
            if (c_upgrade.m_done) {
                stop()
                if (c_upgrade.m_cmd)
                    c_upgrade.m_cmd.isUpdateApp = false
            }
        }
    }

    background: Rectangle {
        radius: 6
        color: "#1b3a63"
        border.color: "#8fceeb"
    }
    header: Label {
        text: c_upgrade.title
        color: "#ffffff"
        font.pixelSize: 18
        font.bold: true
        padding: 10
    }
    contentItem: Column {
        spacing: 10
        Text {
            width: parent.width
            text: c_upgrade.m_done ? qsTranslate("StandardUserSetting", "程序升级已完成，请重新上电")
                                   : qsTranslate("StandardUserSetting", "正在升级程序，请稍候")
            wrapMode: Text.Wrap
            color: "#ffffff"
            font.pixelSize: 16
        }
        Row {
            spacing: 8
            visible: !c_upgrade.m_done
            ProgressBar {
                width: c_upgrade.availableWidth - 60
                from: 0
                to: PanelLogic.kUpgradeSteps
                value: c_upgrade.m_step
            }
            Text {
                text: PanelLogic.f_upgradePercent(c_upgrade.m_step) + "%"
                color: "#ffffff"
                font.pixelSize: 16
            }
        }
    }
    footer: Row {
        layoutDirection: Qt.RightToLeft
        padding: 10
        OnlyTextBtnStyle {
            visible: c_upgrade.m_done
            width: 80
            height: 32
            text: "OK"
            onClicked: c_upgrade.close()
        }
    }
}
