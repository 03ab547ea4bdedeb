import QtQuick
import InformationCenter.module 1.0

// The scene's state hub; its notifications become footer texts, tips,
// dialogs and the input-blocking mask here.
InformationCenter {
    id: c_hub
    property var m_footer: null
    property var m_forbiddenMask: null
    property var m_warnMsgDialog: null
    property var m_showImage: null
    property var m_readFileCtl: null

    // The pipeline draws the picture for the image item's size.
    showImageWidth: m_showImage ? m_showImage.width : 0
    showImageHeight: m_showImage ? m_showImage.height : 0

    function f_tip(inMsg) {
        if (m_footer)
            m_footer.f_addTipsText(inMsg)
    }

    onPauseWindowChanged: {
        if (m_forbiddenMask)
            m_forbiddenMask.visible = pauseWindow
    }
    onSigTipsCMD: (inMsg) => f_tip(inMsg)
    onSigTipsDialog: (inTitle, inMsg) => {
        if (!m_warnMsgDialog)
            return
        m_warnMsgDialog.title = inTitle
        m_warnMsgDialog.m_text = inMsg
        m_warnMsgDialog.open()
    }
    function f_connectStatusText() {
        switch (Number(m_connectStatus)) {
        case 2: return qsTr("已连接")
        case 1: return qsTr("连接中")
        }
        return qsTr("未连接")
    }
    onSigTotalFrame: (inTotalFrame) => {
        console.log("回放文件总帧数：", inTotalFrame)
        if (m_readFileCtl)
            m_readFileCtl.setSliderLength(inTotalFrame)
    }
    onSigCurFrame: (inCurFrame) => {
        if (m_readFileCtl)
            m_readFileCtl.f_setCurrentFrame(inCurFrame)
    }
    onSigReadFileProgress: (inProgress) => {
        if (m_readFileCtl)
            m_readFileCtl.f_setIndexProgress(inProgress)
    }
    // The playback bar shows while a file plays.
    onIsReadingFileChanged: {
        if (!m_readFileCtl)
            return
        if (isReadingFile)
            m_readFileCtl.f_startFile()
        m_readFileCtl.visible = isReadingFile
    }
    onConnectStatusChanged: {
        if (m_footer)
            m_footer.m_sonarStatusText = f_connectStatusText()
        switch (Number(m_connectStatus)) {
        case 2:
            f_tip(qsTr("已连接：") + deviceName)
            f_updateMaxRange(workMode)
            break
        case 1:
            f_tip(qsTr("连接中"))
            break
        default:
            f_tip(qsTr("点击连接声纳"))
            break
        }
    }
    // A new language shows at once in the footer's connection state too.
    property Connections m_languageConnections: Connections {
        target: typeof _mLanguageSet !== "undefined" ? _mLanguageSet : null
        ignoreUnknownSignals: true
        function onLanguageChanged() {
            if (c_hub.m_footer)
                c_hub.m_footer.m_sonarStatusText = c_hub.f_connectStatusText()
        }
    }
    onWorkModeChanged: {
        if (!isReadingFile)
            f_updateMaxRange(workMode)
    }
}
