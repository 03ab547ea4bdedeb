import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Qt.labs.settings
import "MyStyle"
import "FunctionBtnContent"
import "PublicFunction.js" as PublicFunction

// The function-button row at the top left of the image: connection, start,
// transmitter, recording, playback, ranging, screenshots, settings, mirrors,
// passive detection, synchronous start/stop and the colour tables.
Row {
    id: c_functionBtn
    // The sonar was started with the start button.
    property bool m_start: false
    // 0 while the transmitter is off, else the power set last (255 automatic).
    property int emitText: 0
    // Standard users may switch the transmitter once the head has settled.
    property bool out: false
    // Ranging is switched on (the ruler or the DOA guide line shows).
    readonly property bool m_rangingChecked: c_rangingBtn.checked
    // The pin button is down: clicks on the fan drop pins, the list shows.
    readonly property bool m_pinsChecked: c_pinBtn.checked && c_pinBtn.visible

    // Objects of the window this row works on.
    property var m_hub: null
    property var m_cmd: null
    property var m_udpSender: null
    property var m_udpReceiver: null
    property var m_screenShot: null
    property var m_video: null
    property var m_footer: null
    property var m_rootWindow: null
    // The playback bar, which also takes bookmarks of the live picture.
    property var m_readFileCtl: null
    property bool m_isSettingsOpen: false

    // The connection dialog is to be shown (true) or hidden (false).
    signal sigShowConnectDialog(bool inShow)
    signal sigToggleSettings()

    readonly property int m_userStatus: m_hub ? Number(m_hub.m_userStatus) : 2
    readonly property bool m_isPlus: m_userStatus === 0
    readonly property bool m_isLite: m_userStatus === 2
    readonly property int m_connectStatus: m_hub ? Number(m_hub.m_connectStatus) : 0
    readonly property bool m_isConnected: m_connectStatus === 2
    // The head went away and is not back yet: what it does is unknown, and
    // a recording goes on to take its frames once it returns.
    readonly property bool m_headLost: m_hub && m_hub.headLost !== undefined ? m_hub.headLost : false
    readonly property bool m_isReadingFile: m_hub ? m_hub.isReadingFile : false
    readonly property bool m_isSavingFile: m_hub ? m_hub.isSavingFile : false
    readonly property bool m_isDoaData: m_hub ? m_hub.isDoaData : false
    readonly property bool m_mirrorAllowed: m_hub ? m_hub.packType !== 5 : true

    spacing: 8
    z: 998

    // The footer's state codes (the hub's sonarStatus; core/SonarStatusText words them).
    readonly property int kStarted: 3
    readonly property int kStopped: 4
    readonly property int kTransmitting: 5
    readonly property int kTransmitterOff: 6
    readonly property int kPassiveDetection: 7
    readonly property int kPassiveDetectionStopped: 8

    function f_setStatus(inStatus) {
        if (m_hub)
            m_hub.sonarStatus = inStatus
    }

    // The start and transmit buttons show what the head does, as the command
    // layer knows it (acknowledged commands; off while the head is gone),
    // not what was clicked last.
    function f_followHead() {
        if (!m_cmd || m_cmd.headStarted === undefined)
            return
        c_startBtn.checked = m_cmd.headStarted
        m_start = m_cmd.headStarted
        emitText = m_cmd.transmitPower
    }

    function f_connectClicked() {
        // A developer connects a lost head again through the dialog; the
        // connection (and a recording) is not broken off for it.
        if (m_connectStatus === 2 && m_isPlus && m_headLost) {
            m_hub.sigCreateSearchThread(true)
            m_hub.sigSearching(true)
            sigShowConnectDialog(true)
            return
        }
        switch (m_connectStatus) {
        case 0:
            m_hub.sigCreateSearchThread(true)
            m_hub.sigSearching(true)
            m_hub.f_setConnectStatusTryConnect()
            if (!m_isLite)
                sigShowConnectDialog(true)
            break
        case 1:
            m_hub.sigCreateSearchThread(false)
            m_hub.f_setConnectStatusNone()
            sigShowConnectDialog(false)
            break
        default:
            m_cmd.txSetting("0")
            m_cmd.startSetting(0)
            c_emitBtn.checked = false
            c_startBtn.checked = false
            m_cmd.disconnected()
            m_hub.f_setConnectStatusNone()
            emitText = 0
            out = false
            break
        }
    }

    // The start button's action: start or stop this station's sonar.
    function f_startSonar(inStart) {
        if (inStart) {
            m_cmd.startSetting(1)
            f_setStatus(kStarted)
            m_start = true
        } else {
            m_cmd.startSetting(0)
            // A stopped head transmits nothing; the transmitter stays off
            // until switched on again, as the button then shows.
            if (emitText !== 0)
                m_cmd.txSetting("0")
            emitText = 0
            f_setStatus(kStopped)
            m_start = false
        }
        f_followHead()
    }

    // A start/stop datagram from any station, this one included: a
    // connected station starts or stops its own sonar with the others; one
    // without a sonar has nothing to start and leaves its buttons alone.
    function f_remoteStartStop(inStart) {
        if (!m_isConnected)
            return
        c_syncBtn.checked = inStart
        c_startBtn.checked = inStart
        f_startSonar(inStart)
    }

    // The scene's own file dialog needs the folder-list module; Qt ends the
    // process when a dialog without it is opened. Without it the button says
    // so instead.
    function f_fileDialogUsable() {
        try {
            Qt.createQmlObject("import Qt.labs.folderlistmodel\nFolderListModel {}", c_functionBtn).destroy()
            return true
        } catch (e) {
            console.log("文件对话框不可用：", e.message)
            m_hub.sigTipsCMD(qsTr("无法打开文件对话框"))
            return false
        }
    }

    function f_stopSaving() {
        m_hub.sigStopSaveFile()
        f_releaseVideo()
    }

    // The window recording follows the data recording, also when that ends by itself.
    property bool m_videoRunning: false
    function f_releaseVideo() {
        if (m_video && m_videoRunning)
            m_video.fReleaseVideoCtx()
        m_videoRunning = false
    }

    function f_startSaving(inUrlText) {
        var chosen = PublicFunction.f_typedSavePath(inUrlText)
        var name = m_hub.isArm ? chosen : PublicFunction.f_withDbSuffix(chosen)
        console.log("保存文件：", name)
        m_hub.sigSaveFile(name)
        // The recorder could not open the file: nothing to go with it.
        if (!m_hub.isSavingFile)
            return
        if (m_isPlus) {
            if (m_screenShot)
                m_screenShot.shotScreenWithName(m_rootWindow, m_hub.deviceName)
        } else if (m_video) {
            m_videoRunning = m_video.fCreateVideoCtx(name, m_rootWindow)
        }
    }

    Settings {
        id: c_displaySettings
        category: "Display"
        property bool isMirrorHor: false
        property bool isMirrorVec: false
        property int colorTable: 1
    }

    Component.onCompleted: {
        if (!m_hub)
            return
        m_hub.isMirrorHor = c_displaySettings.isMirrorHor
        m_hub.isMirrorVec = c_displaySettings.isMirrorVec
        m_hub.colorTable = c_displaySettings.colorTable
    }

    Connections {
        target: c_functionBtn.m_hub
        ignoreUnknownSignals: true
        function onSigDelayConnect() { c_functionBtn.out = true }
        // Read from the hub: the row's own binding may not have followed yet.
        // Every connection restores the transmitter to off, and a lost one
        // leaves its state unknown: the button shows it off either way.
        function onConnectStatusChanged() {
            if (Number(c_functionBtn.m_hub.m_connectStatus) !== 2)
                c_functionBtn.out = false
            c_functionBtn.emitText = 0
            // A new connection has not been told to detect.
            c_detectionBtn.checked = false
        }
        function onIsSavingFileChanged() {
            if (!c_functionBtn.m_hub.isSavingFile)
                c_functionBtn.f_releaseVideo()
        }
    }

    Connections {
        target: c_functionBtn.m_cmd
        ignoreUnknownSignals: true
        function onHeadStartedChanged() { c_functionBtn.f_followHead() }
        function onTransmitPowerChanged() { c_functionBtn.f_followHead() }
    }

    Connections {
        target: c_functionBtn.m_udpReceiver
        ignoreUnknownSignals: true
        function onCommandReceived(start) { c_functionBtn.f_remoteStartStop(start) }
    }

    IconBtnStyle {
        id: c_connectBtn
        height: parent.height
        m_icon: c_functionBtn.m_isConnected ? Qt.resolvedUrl("image/icon-connect-active.png") : Qt.resolvedUrl("image/icon-connect.png")
        m_toolTip: c_functionBtn.m_isConnected
                   ? (c_functionBtn.m_isPlus && c_functionBtn.m_headLost ? qsTr("连接") : qsTr("断开"))
                 : c_functionBtn.m_connectStatus === 1 ? qsTr("停止") : qsTr("连接")
        onClicked: c_functionBtn.f_connectClicked()
        AnimatedImage {
            anchors.centerIn: parent
            width: parent.width * 0.7
            height: parent.height * 0.7
            source: "image/searching.gif"
            visible: c_functionBtn.m_connectStatus === 1
            playing: visible
        }
    }

    IconBtnStyle {
        id: c_startBtn
        height: parent.height
        checkable: true
        visible: !c_functionBtn.m_isLite
        enabled: c_functionBtn.m_isConnected && !c_functionBtn.m_headLost
        m_icon: checked ? Qt.resolvedUrl("image/icon-stopSonar.png") : Qt.resolvedUrl("image/icon-startSonar.png")
        m_toolTip: checked ? qsTr("停止") : qsTr("启动")
        onClicked: c_functionBtn.f_startSonar(checked)
    }

    IconBtnStyle {
        id: c_emitBtn
        height: parent.height
        enabled: !c_functionBtn.m_headLost
                 && (c_functionBtn.m_isLite ? c_functionBtn.out : c_startBtn.checked)
        m_icon: c_functionBtn.emitText !== 0 ? Qt.resolvedUrl("image/icon-emitted-active.png") : Qt.resolvedUrl("image/icon-emitted.png")
        m_toolTip: c_functionBtn.emitText !== 0 ? qsTr("关闭发射") : qsTr("发射")
        onClicked: {
            if (c_functionBtn.emitText === 0) {
                c_functionBtn.m_cmd.txSetting("255")
                c_functionBtn.f_setStatus(c_functionBtn.kTransmitting)
                c_functionBtn.emitText = 255
            } else {
                c_functionBtn.m_cmd.txSetting("0")
                c_functionBtn.f_setStatus(c_functionBtn.kTransmitterOff)
                c_functionBtn.emitText = 0
            }
            c_functionBtn.f_followHead()
        }
    }

    IconBtnStyle {
        id: c_saveBtn
        height: parent.height
        enabled: c_functionBtn.m_isConnected || c_functionBtn.m_isReadingFile
                 || c_functionBtn.m_headLost
        m_icon: c_functionBtn.m_isSavingFile ? Qt.resolvedUrl("image/icon-stopFile.png") : Qt.resolvedUrl("image/icon-saveFile.png")
        m_toolTip: c_functionBtn.m_isSavingFile ? qsTr("停止") : qsTr("保存")
        onClicked: {
            if (c_functionBtn.m_isSavingFile) {
                c_functionBtn.f_stopSaving()
                return
            }
            if (!c_functionBtn.f_fileDialogUsable())
                return
            if (c_functionBtn.m_isPlus)
                c_functionBtn.m_hub.f_setSaveFileNameToClipboard()
            c_saveDialog.open()
        }
        // Disconnected and nothing is played back: nothing more to record. A
        // head that is lost keeps the recording, which takes its frames again
        // once it is back.
        onEnabledChanged: {
            if (!enabled && c_functionBtn.m_isSavingFile)
                c_functionBtn.f_stopSaving()
        }
        FileDialog {
            id: c_saveDialog
            // Recordings have a folder of their own (see README).
            Component.onCompleted: if (typeof recordingsFolder !== "undefined") currentFolder = recordingsFolder
            // A dialog that saves says so, in the interface's language.
            title: qsTr("保存记录文件")
            acceptLabel: qsTr("保存")
            rejectLabel: qsTr("取消")
            fileMode: FileDialog.SaveFile
            defaultSuffix: "DB"
            nameFilters: PublicFunction.f_dbNameFilters(qsTr("DB文件 (*.DB)"))
            // The name goes into the folder shown, with ".DB" unless it ends in it.
            onAccepted: {
                var url = c_saveFileName.resolve(currentFolder, selectedFile, ["DB"], 0)
                if (url !== "")
                    c_functionBtn.f_startSaving(url)
            }
        }
    }

    IconBtnStyle {
        id: c_readBtn
        height: parent.height
        enabled: !c_functionBtn.m_headLost
                 && (c_functionBtn.m_isLite ? !c_functionBtn.m_isConnected : !c_startBtn.checked)
        m_icon: c_functionBtn.m_isReadingFile ? Qt.resolvedUrl("image/icon-readFile-active.png") : Qt.resolvedUrl("image/icon-readFile.png")
        m_toolTip: c_functionBtn.m_isReadingFile ? qsTr("停止回放") : qsTr("回放")
        onClicked: {
            if (c_functionBtn.m_isReadingFile)
                c_functionBtn.m_hub.sigStopReadFile()
            else if (c_functionBtn.f_fileDialogUsable())
                c_openDialog.open()
        }
        onEnabledChanged: {
            if (!enabled && c_functionBtn.m_isReadingFile)
                c_functionBtn.m_hub.sigStopReadFile()
        }
        FileDialog {
            id: c_openDialog
            // Recordings have a folder of their own (see README).
            Component.onCompleted: if (typeof recordingsFolder !== "undefined") currentFolder = recordingsFolder
            title: qsTr("选择文件")
            acceptLabel: qsTr("打开")
            rejectLabel: qsTr("取消")
            fileMode: FileDialog.OpenFile
            nameFilters: PublicFunction.f_dbNameFilters(qsTr("DB文件 (*.DB)"))
            onAccepted: {
                var url = selectedFile.toString()
                console.log("回放文件：", url)
                c_functionBtn.m_hub.sigReadFile(url)
            }
        }
    }

    IconBtnStyle {
        id: c_rangingBtn
        height: parent.height
        checkable: true
        m_icon: checked ? Qt.resolvedUrl("image/icon-distances-active.png") : Qt.resolvedUrl("image/icon-distances.png")
        m_toolTip: qsTr("测距")
    }

    IconBtnStyle {
        id: c_shotBtn
        height: parent.height
        m_icon: Qt.resolvedUrl("image/icon-screenShot.png")
        m_toolTip: qsTr("截屏")
        onClicked: c_shotMenu.visible = !c_shotMenu.visible

        Column {
            id: c_shotMenu
            visible: false
            y: parent.height + 6
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4
            component ShotButton: OnlyTextBtnStyle {
                width: Math.max(64, c_shotBtn.width * 1.3)
                height: Math.max(28, c_shotBtn.height * 0.55)
            }
            ShotButton {
                objectName: "shotWindow"
                text: qsTr("窗口")
                onClicked: {
                    c_shotMenu.visible = false
                    var saved = c_functionBtn.m_screenShot.shotScreen(c_functionBtn.m_rootWindow)
                    c_functionBtn.m_footer.f_addTipsText(saved ? qsTr("截图已保存：%1").arg(saved)
                                                               : qsTr("截图保存失败"))
                }
            }
            ShotButton {
                text: qsTr("图像")
                onClicked: {
                    c_shotMenu.visible = false
                    c_functionBtn.m_hub.sigScreenShotOnlySonar()
                }
            }
            ShotButton {
                text: qsTr("网格")
                onClicked: {
                    c_shotMenu.visible = false
                    c_functionBtn.m_hub.sigScreenShotGrid()
                }
            }
        }
    }

    IconBtnStyle {
        id: c_settingsBtn
        height: parent.height
        m_icon: c_functionBtn.m_isSettingsOpen ? Qt.resolvedUrl("image/icon-settings-active.png") : Qt.resolvedUrl("image/icon-settings.png")
        m_toolTip: qsTr("设置")
        onClicked: c_functionBtn.sigToggleSettings()
    }

    IconBtnStyle {
        id: c_mirrorHorBtn
        height: parent.height
        enabled: c_functionBtn.m_mirrorAllowed
        m_icon: c_functionBtn.m_hub && c_functionBtn.m_hub.isMirrorHor
                ? Qt.resolvedUrl("image/icon-mirrored-active.png") : Qt.resolvedUrl("image/icon-mirrored.png")
        m_toolTip: qsTr("水平翻转")
        onClicked: {
            var hub = c_functionBtn.m_hub
            hub.isMirrorHor = !hub.isMirrorHor
            c_displaySettings.isMirrorHor = hub.isMirrorHor
        }
    }

    IconBtnStyle {
        id: c_mirrorVecBtn
        height: parent.height
        enabled: c_functionBtn.m_mirrorAllowed
        m_icon: c_functionBtn.m_hub && c_functionBtn.m_hub.isMirrorVec
                ? Qt.resolvedUrl("image/icon-mirrored_active_vec.png") : Qt.resolvedUrl("image/icon-mirroredVec.png")
        m_toolTip: qsTr("垂直翻转")
        onClicked: {
            var hub = c_functionBtn.m_hub
            hub.isMirrorVec = !hub.isMirrorVec
            c_displaySettings.isMirrorVec = hub.isMirrorVec
        }
    }

    IconBtnStyle {
        id: c_detectionBtn
        height: parent.height
        checkable: true
        visible: c_functionBtn.m_hub ? c_functionBtn.m_hub.haveDoaMode : false
        m_icon: checked ? Qt.resolvedUrl("image/icon-stopDetection.png") : Qt.resolvedUrl("image/icon-startDetection.png")
        // The "stop" tip stays untranslated.
        m_toolTip: checked ? "停止" : qsTr("被动检测")
        onClicked: {
            if (checked) {
                c_functionBtn.m_cmd.passiveDetection(1)
                c_functionBtn.f_setStatus(c_functionBtn.kPassiveDetection)
            } else {
                c_functionBtn.m_cmd.passiveDetection(0)
                c_functionBtn.f_setStatus(c_functionBtn.kPassiveDetectionStopped)
            }
        }
    }

    IconBtnStyle {
        id: c_syncBtn
        height: parent.height
        checkable: true
        visible: !c_functionBtn.m_isLite
        enabled: c_functionBtn.m_isConnected
        m_icon: checked ? Qt.resolvedUrl("image/icon-synchronized-stop.png") : Qt.resolvedUrl("image/icon-synchronized-start.png")
        m_toolTip: checked ? qsTr("同步停止") : qsTr("同步启动")
        onClicked: {
            var sent = c_functionBtn.m_udpSender.sendStartStop(checked)
            c_functionBtn.m_hub.sigTipsCMD(checked ? qsTr("同步启动") : qsTr("同步停止"))
            // The broadcast comes back to this station's own receiver, which
            // then starts it with the others; without one it starts here.
            var receiver = c_functionBtn.m_udpReceiver
            if (!sent || !receiver || !receiver.isListening())
                c_functionBtn.f_remoteStartStop(checked)
        }
    }

    IconBtnStyle {
        id: c_colorBtn
        height: parent.height
        m_icon: c_colorList.m_open ? Qt.resolvedUrl("image/icon-colorpannel-active.png") : Qt.resolvedUrl("image/icon-colorpannel.png")
        m_toolTip: qsTr("色板")
        onClicked: c_colorList.m_open = !c_colorList.m_open

        ColorTableList {
            id: c_colorList
            y: parent.height + 6
            width: c_colorBtn.height * 3.5
            height: c_colorBtn.height * 3.5
            m_selected: c_functionBtn.m_hub ? Number(c_functionBtn.m_hub.colorTable) : 1
            onSigSelected: (inTable) => {
                c_functionBtn.m_hub.colorTable = inTable
                c_displaySettings.colorTable = inTable
            }
        }
    }

    // A bookmark of the live picture while recording (the playback bar has its own
    // button); last in the row, it shows only then.
    IconBtnStyle {
        id: c_liveBookmarkBtn
        objectName: "c_liveBookmarkBtn"
        height: parent.height
        visible: c_functionBtn.m_isSavingFile && !c_functionBtn.m_isReadingFile
            && c_functionBtn.m_readFileCtl !== null
        m_icon: Qt.resolvedUrl("image/bookmark.svg")
        m_toolTip: qsTr("添加书签") + " (B)"
        onClicked: c_functionBtn.m_readFileCtl.f_bookmark()
    }

    // Pins: shown once the viewer knows where the sonar is, or holds pins.
    IconBtnStyle {
        id: c_pinBtn
        objectName: "c_pinBtn"
        readonly property var m_navControl: typeof c_navControl !== "undefined" ? c_navControl : null
        height: parent.height
        checkable: true
        visible: (m_navControl !== null && m_navControl.active) || c_pinList.m_count > 0
        m_icon: Qt.resolvedUrl("image/pin.svg")
        m_toolTip: qsTr("图钉") + " (P)"

        PinList {
            id: c_pinList
            objectName: "c_pinList"
            // Right-aligned under the button, which ends the row, but not left of the row.
            x: Math.max(-parent.x, parent.width - width)
            y: parent.height + 6
            visible: c_functionBtn.m_pinsChecked
        }
    }
}
