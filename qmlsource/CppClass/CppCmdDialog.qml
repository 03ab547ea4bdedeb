import QtQuick
import CmdDialog.module 1.0

// The scene's command layer; its reports become footer tips and dialogs here.
CmdDialog {
    id: c_cmd
    property var m_footer: null
    property var m_forbiddenMask: null
    property var m_warnMsgDialog: null
    // The standard-user level restarts the head after a calibration.
    property bool m_isLite: true

    function f_dialog(inTitle, inMsg) {
        if (!m_warnMsgDialog)
            return
        m_warnMsgDialog.title = inTitle
        m_warnMsgDialog.m_text = inMsg
        m_warnMsgDialog.open()
    }
    function f_hideMask() {
        if (m_forbiddenMask)
            m_forbiddenMask.visible = false
    }

    onSig_cmdMsg: (inCmdMsg) => {
        if (m_footer)
            m_footer.f_addTipsText(inCmdMsg)
    }
    onSigCompassRes: (compassRes) => {
        var text
        switch (compassRes) {
        case 0: text = qsTr("校准指南针失败"); break
        case 1: text = qsTr("校准指南针成功"); break
        case 2: text = qsTr("压力归零成功"); break
        case 4: text = qsTr("指令未发出，请检查连接"); break
        default: text = qsTr("操作超时"); break
        }
        f_dialog(qsTr("提示"), text)
        if (m_isLite)
            startSetting(1)
        f_hideMask()
    }
    onSigCloseForbiddenMask: f_hideMask()
    onSigInfoDialog: (inTitle, inText) => f_dialog(inTitle, inText)
    onSigErrCirSet: f_dialog(qsTr("错误"), qsTr("工作周期超出范围"))
    onSigSendCMDErrno: f_dialog(qsTr("错误"), qsTr("tcp连接异常，请重新建立连接"))
}
