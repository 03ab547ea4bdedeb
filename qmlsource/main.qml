import QtQuick
import QtQuick.Controls
import "CppClass"
import "FunctionBtnContent"
import "MyStyle"
import "FunctionBtnContent"
import "PublicFunction.js" as PublicFunction

ApplicationWindow {
    id: root
    property alias g_rootWindow: root
    property bool isSettingsOpen: false
    property real mainContentWidth: width
    readonly property real panelRatio: PublicFunction.f_panelRatio(width)
    // The attitude switch of the display settings shows the attitude gauges.
    readonly property bool m_posture: c_setting.m_posture

    readonly property bool m_isConnected: Number(c_cppInformationCenter.m_connectStatus) === 2
    readonly property int m_userStatus: Number(c_cppInformationCenter.m_userStatus)

    function f_setSettingsOpen(inOpen) {
        isSettingsOpen = inOpen
        mainContentWidth = PublicFunction.f_mainContentWidth(width, isSettingsOpen)
    }

    width: 1024
    height: 768
    visible: true
    color: "#001d41"
    title: devName

    onWidthChanged: mainContentWidth = PublicFunction.f_mainContentWidth(width, isSettingsOpen)

    // Closing while the window exports asks first: the export would be lost.
    property bool m_closeDuringExport: false
    // Stop the head before the event loop ends.
    onClosing: (close) => {
        if (c_exportBar.m_running && !m_closeDuringExport) {
            close.accepted = false
            console.log("导出进行中，询问是否关闭窗口")
            c_myMessageDialogStyle.title = qsTr("导出尚未完成")
            c_myMessageDialogStyle.text = qsTr("关闭窗口会取消正在进行的导出，未完成的输出文件将被删除。仍要关闭吗？")
            c_myMessageDialogStyle.m_function = function () {
                root.m_closeDuringExport = true
                root.close()
            }
            c_myMessageDialogStyle.open()
            return
        }
        console.log("关闭窗口")
        c_cppInformationCenter.sigStopScreenProjection()
        c_cppCmdDialog.startSetting(0)
        c_cppCmdDialog.txSetting("0")
    }

    footer: MainWindowFooter {
        id: c_mainWindowFooter
        width: root.width
        m_userStatus: root.m_userStatus
        m_isSavingFile: c_cppInformationCenter.isSavingFile
        m_isReadingFile: c_cppInformationCenter.isReadingFile
        m_versionNum: versionNum
        m_buildTime: buildTime
    }

    Item {
        id: mainContent
        width: root.mainContentWidth
        height: parent.height
        clip: true
        // Drawn straight into the window, not through a layer: a layer would
        // render and scale the whole content again for every frame of the fan.

        Behavior on width {
            NumberAnimation { duration: 300; easing.type: Easing.OutCubic }
        }

        MultiClickArea {
            anchors.fill: parent
            z: -1
            onSigSingleClick: {
                c_mainWindowFooter.tipsExpanded = false
                root.f_setSettingsOpen(false)
                if (c_cppInformationCenter.isReadingFile)
                    c_readFileCtl.visible = !c_readFileCtl.visible
            }
            onSigDoubleClick: {
                if (c_cppInformationCenter.isReadingFile)
                    c_readFileCtl.f_pauseOrNot()
            }
        }

        // The picture and what is drawn on it turn together for north-up.
        NorthUpView {
            id: c_fanView
            objectName: "c_fanView"
            anchors.fill: parent
            // A DOA waterfall is not a fan: it never turns.
            m_northUp: typeof c_displayOrientation !== "undefined" && c_displayOrientation.northUp
                       && !c_cppInformationCenter.isDoaData
            m_placement: typeof c_navPlacement !== "undefined" ? c_navPlacement : null
            m_originX: c_cppInformationCenter.sonarInScreenOriginX
            m_originY: c_cppInformationCenter.sonarInScreenOriginY

            CppShowImage {
                id: c_cppShowImage
                objectName: "c_cppShowImage"
                informationCenter: c_cppInformationCenter

                // Only the main window's item reports where the sonar lies on screen.
                onSonarOriginXChanged: c_cppInformationCenter.sonarInScreenOriginX = sonarOriginX
                onSonarOriginYChanged: c_cppInformationCenter.sonarInScreenOriginY = sonarOriginY
                onScreenActualRatioChanged: c_cppInformationCenter.screenActualRatio = screenActualRatio
            }

            PointerReadout {
                id: c_pointerReadout
                anchors.fill: c_cppShowImage
                z: 1
                m_hub: c_cppInformationCenter
                m_image: c_cppShowImage
                m_active: !c_ruler.visible && !c_cppInformationCenter.isDoaData
                          && c_cppInformationCenter.packType !== 1
            }

            PinOverlay {
                anchors.fill: c_cppShowImage
                z: 1
                m_hub: c_cppInformationCenter
                m_image: c_cppShowImage
                m_pointer: c_pointerReadout
                m_dropping: c_functionBtn.m_pinsChecked
                visible: !c_cppInformationCenter.isDoaData && c_cppInformationCenter.packType !== 1
            }

            Ruler {
                id: c_ruler
                anchors.fill: parent
                m_hub: c_cppInformationCenter
                m_image: c_cppShowImage
                visible: c_functionBtn.m_rangingChecked && !c_cppInformationCenter.isDoaData
            }

            DoaLine {
                id: c_doaLine
                anchors.fill: c_cppShowImage
                m_hub: c_cppInformationCenter
                visible: c_functionBtn.m_rangingChecked && c_cppInformationCenter.isDoaData
            }

            DemodulatingCrossline {
                id: c_demodulatingCrossline
                anchors.fill: c_cppShowImage
                m_hub: c_cppInformationCenter
                visible: c_cppInformationCenter.packType === 1 && !c_cppInformationCenter.demodulation
            }

            AvoidCollisionCanvas {
                id: c_avoidCollisionCanvas
                anchors.fill: parent
                m_hub: c_cppInformationCenter
                visible: c_cppInformationCenter.isAvoidCollision
            }
        }

        AvoidCollisionText {
            id: c_avoidCollisionText
            x: parent.width - width
            // Below the logo and the sensor box, so neither shows through it.
            y: Math.max(c_functionBtn.y + c_functionBtn.height,
                        c_sensorMsg.visible ? c_sensorMsg.y + c_sensorMsg.height
                                            : c_logo.y + (c_logo.visible ? c_logo.height : 0)) + 10
            width: parent.width * 0.3
            height: parent.height * 0.5
            m_hub: c_cppInformationCenter
            visible: c_cppInformationCenter.isAvoidCollision
        }

        FunctionBtn {
            id: c_functionBtn
            x: 10
            y: 5
            height: Math.min(58, mainContent.width * 0.05)
            m_hub: c_cppInformationCenter
            m_cmd: c_cppCmdDialog
            m_udpSender: c_CppUdpCommandSender
            m_udpReceiver: c_udpCommandReceiver
            m_screenShot: c_cppScreenShot
            m_video: c_CppOpenCVCreateVideo
            m_footer: c_mainWindowFooter
            m_rootWindow: root
            m_readFileCtl: c_readFileCtl
            m_isSettingsOpen: root.isSettingsOpen
            onSigToggleSettings: root.f_setSettingsOpen(!root.isSettingsOpen)
            onSigShowConnectDialog: (inShow) => c_connectToSonar.visible = inShow
        }

        // The logo gives way to the button row when the window is narrow.
        Logo {
            id: c_logo
            visible: showLogo && width >= 48
            y: 5
            anchors.right: parent.right
            width: Math.max(0, Math.min(mainContent.width * 0.3,
                                        mainContent.width - c_functionBtn.x - c_functionBtn.width - 16))
            height: width * 56 / 300
        }

        SonarStatusMsg {
            id: c_ConnectStatusMsg
            objectName: "c_ConnectStatusMsg"
            // Above the pointer read-out, whose hover handler would otherwise
            // keep the box's link-health tool tip from opening.
            z: 2
            x: -8
            y: c_functionBtn.y + c_functionBtn.height + 10
            m_leftPadding: 18
            m_hub: c_cppInformationCenter
            m_windowWidth: root.width
            visible: root.m_isConnected || c_cppInformationCenter.isReadingFile
                     || c_cppInformationCenter.headLost
        }

        SensorMsg {
            id: c_sensorMsg
            anchors.right: parent.right
            anchors.rightMargin: -8
            y: c_logo.y + c_logo.height + 10
            m_rightPadding: 18
            m_hub: c_cppInformationCenter
            m_windowWidth: root.width
            visible: root.m_isConnected || c_cppInformationCenter.isReadingFile
        }

        // The work-mode, gamma, brightness and range sliders stack at the bottom
        // left, above the playback bar while a file plays.
        Column {
            anchors.left: parent.left
            anchors.bottom: c_readFileCtl.visible ? c_readFileCtl.top : parent.bottom
            anchors.leftMargin: 10
            anchors.bottomMargin: 10
            spacing: 4
            z: 2
            WorkModelSlider {
                id: c_workModelSlider
                objectName: "c_workModelSlider"
                width: Math.max(150, mainContent.width * 0.382 * 0.5)
                height: mainContent.height * 0.05
                m_hub: c_cppInformationCenter
                m_cmd: c_cppCmdDialog
                enabled: root.m_isConnected && !c_cppInformationCenter.isReadingFile
            }
            GammaSlider {
                id: c_gammaSlider
                objectName: "c_gammaSlider"
                width: Math.max(210, mainContent.width * 0.382 * 0.7)
                height: mainContent.height * 0.05
                m_hub: c_cppInformationCenter
                m_cmd: c_cppCmdDialog
                m_iniInfo: c_cppIniInfo
                visible: !c_cppInformationCenter.isDoaData
                enabled: root.m_isConnected || c_cppInformationCenter.isReadingFile
            }
            GeneralSlider {
                id: c_generalSlider
                objectName: "c_generalSlider"
                width: Math.max(255, mainContent.width * 0.382 * 0.85)
                height: mainContent.height * 0.05
                m_hub: c_cppInformationCenter
                m_cmd: c_cppCmdDialog
                m_iniInfo: c_cppIniInfo
                visible: !c_cppInformationCenter.isDoaData
                enabled: root.m_isConnected || c_cppInformationCenter.isReadingFile
            }
            MaxDistSlider {
                id: c_maxDistSlider
                width: Math.max(300, mainContent.width * 0.382)
                height: mainContent.height * 0.05
                m_hub: c_cppInformationCenter
                m_cmd: c_cppCmdDialog
                m_iniInfo: c_cppIniInfo
                visible: !c_cppInformationCenter.isDoaData
                enabled: root.m_isConnected && !c_cppInformationCenter.isReadingFile
            }
        }

        PitchAndRoll {
            id: c_pitchAndRoll
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            width: (mainContent.width + mainContent.height) * 0.5 * 0.312 * 0.618
            height: width
            pitch: c_cppInformationCenter.pitch
            roll: c_cppInformationCenter.roll
            visible: root.m_userStatus === 0 && !c_cppInformationCenter.isDoaData && root.m_posture
        }

        Yaw {
            id: c_yaw
            anchors.right: c_pitchAndRoll.left
            anchors.bottom: parent.bottom
            width: (mainContent.width + mainContent.height) * 0.5 * 0.312 * 0.45
            height: width
            yaw: c_cppInformationCenter.yaw
            visible: c_pitchAndRoll.visible
        }

        DirectionAndAngle {
            id: cDirectionAndAngle
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.bottom: c_pitchAndRoll.visible ? c_pitchAndRoll.top : parent.bottom
            anchors.bottomMargin: c_pitchAndRoll.visible ? 30 : 10
            width: mainContent.height * 0.3
            height: width
            m_hub: c_cppInformationCenter
            m_cmd: c_cppCmdDialog
            visible: c_cppInformationCenter.vt25DModeFlag === 1
        }

        ConnectToSonar {
            id: c_connectToSonar
            m_hub: c_cppInformationCenter
            m_cmd: c_cppCmdDialog
        }

        ReadFileCtl {
            id: c_readFileCtl
            objectName: "c_readFileCtl"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: Math.min(72, mainContent.height * 0.1)
            visible: false
            m_hub: c_cppInformationCenter
        }

        // The picture and every control stay usable while the window exports.
        ExportBar {
            id: c_exportBar
            objectName: "c_exportBar"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: Math.min(72, root.height * 0.1)
            width: Math.min(440, parent.width - 20)
        }

        CppOpenCVCreateVideo {
            id: c_CppOpenCVCreateVideo
            codec: c_cppInformationCenter.videoCodec
            onSigTipsCMD: (inMsg) => c_cppInformationCenter.sigTipsCMD(inMsg)
            onSigTipsWarning: (inMsg) => c_cppInformationCenter.sigTipsWarning(inMsg)
        }

        CppUdpCommandSender {
            id: c_CppUdpCommandSender
        }
    }

    Setting {
        id: c_setting
        objectName: "c_setting"
        anchors.right: parent.right
        height: parent.height
        m_rootWindow: root
        m_hub: c_cppInformationCenter
        m_cmd: c_cppCmdDialog
        m_iniInfo: c_cppIniInfo
        m_languageSet: typeof _mLanguageSet !== "undefined" ? _mLanguageSet : null
        m_functionBtn: c_functionBtn
        m_forbiddenMask: c_forbiddenMask
        m_warnMsgDialog: c_warnMsgDialog
        m_messageDialog: c_myMessageDialogStyle
        m_showImage: c_cppShowImage
    }

    ForbiddenMask {
        id: c_forbiddenMask
    }

    WarnMsgDialog {
        id: c_warnMsgDialog
        m_cmdDialog: c_cppCmdDialog
    }

    MyMessageDialogStyle {
        id: c_myMessageDialogStyle
    }

    CppInformationCenter {
        id: c_cppInformationCenter
        objectName: "c_cppInformationCenter"
        m_footer: c_mainWindowFooter
        m_forbiddenMask: c_forbiddenMask
        m_warnMsgDialog: c_warnMsgDialog
        m_showImage: c_cppShowImage
        m_readFileCtl: c_readFileCtl
    }

    CppIniInfo {
        id: c_cppIniInfo
        objectName: "c_cppIniInfo"
    }

    CppScreenShot {
        id: c_cppScreenShot
    }

    CppCmdDialog {
        id: c_cppCmdDialog
        objectName: "c_cppCmdDialog"
        m_footer: c_mainWindowFooter
        m_forbiddenMask: c_forbiddenMask
        m_warnMsgDialog: c_warnMsgDialog
        m_isLite: root.m_userStatus === 2
    }

    // A record file dropped on the window plays as after the playback button.
    DropArea {
        anchors.fill: parent
        onDropped: (drop) => {
            if (!drop.hasUrls || drop.urls.length === 0)
                return
            c_recordOpener.open(drop.urls[0].toString())
            drop.acceptProposedAction()
        }
    }
}
