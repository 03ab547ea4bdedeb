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
    onSigTipsWarning: (inMsg) => {
        if (m_footer)
            m_footer.f_addWarningText(inMsg)
    }
    onSigTipsDialog: (inTitle, inMsg) => {
        if (!m_warnMsgDialog)
            return
        m_warnMsgDialog.title = inTitle
        m_warnMsgDialog.m_text = inMsg
        m_warnMsgDialog.open()
    }
    // The footer shows the head's state as the hub words it (in the current
    // language, with a loss of data or of the head before all else).
    function f_showStatus() {
        if (m_footer)
            m_footer.m_sonarStatusText = sonarStatusText
    }
    onSonarStatusTextChanged: f_showStatus()
    onM_footerChanged: f_showStatus()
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
        // The connection states lead the footer's state codes.
        sonarStatus = Number(m_connectStatus)
        f_showStatus()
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
    Component.onCompleted: f_showStatus()
    onWorkModeChanged: {
        if (!isReadingFile)
            f_updateMaxRange(workMode)
    }
}
