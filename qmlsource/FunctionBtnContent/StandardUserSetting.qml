import QtQuick
import "../PublicFunction.js" as PublicFunction

// The standard user's settings: calibration, version, upgrade, range,
// transmit mode, frame mixing and language.
PanelList {
    id: c_standard
    m_rowDefs: [
        { key: "pressure", kind: "action" },
        { key: "version", kind: "action" },
        { key: "upgrade", kind: "action" },
        { key: "range", kind: "input", chars: 10 },
        { key: "aesaMode", kind: "combo" },
        { key: "filter", kind: "selector" },
        { key: "language", kind: "combo" }
    ]
    m_aesaKey: "aesaMode"
    m_aesaAnchors: ["作用距离(m)：", "Range(m):"]
    m_alwaysEnabled: ["filter", "language"]

    function f_label(key) {
        switch (key) {
        case "pressure": return qsTr(" 压力校准")
        case "version": return qsTr(" 版本信息")
        case "upgrade": return qsTr(" 升级程序")
        case "range": return qsTr("作用距离(m)：")
        case "aesaMode": return qsTr("发射模式：")
        case "filter": return qsTr("滤波参数：")
        case "language": return qsTr("语言：")
        }
        return ""
    }
    function f_icon(key) {
        switch (key) {
        case "pressure": return Qt.resolvedUrl("../image/icon-pressure.svg")
        case "version": return Qt.resolvedUrl("../image/icon-VersionInfo.svg")
        case "upgrade": return Qt.resolvedUrl("../image/icon-writePermission.svg")
        }
        return ""
    }
    function f_options(key) {
        switch (key) {
        case "aesaMode": return [qsTr("宽波束1"), qsTr("宽波束2"), qsTr("窄波束")]
        case "language": return ["简体中文", "English"]
        }
        return []
    }
    function f_buttonText(key) { return "" }
    function f_value(key) {
        if (!m_hub)
            return undefined
        switch (key) {
        case "range": return PublicFunction.f_fixed(m_hub.maxDist, 2)
        case "aesaMode": return Number(m_hub.aesaMode)
        case "language":
            // Re-read whenever the language changes.
            return m_panel ? m_panel.f_languageIndex(m_panel.m_languageRevision) : 0
        }
        return undefined
    }
    function f_action(key, a, b) {
        switch (key) {
        case "pressure": m_panel.f_pressZero(); break
        case "version": m_panel.f_versionInfo(); break
        case "upgrade": m_panel.f_upgrade(); break
        case "range":
            m_cmd.maxSetting(a)
            if (m_iniInfo)
                m_iniInfo.curDist = Number(a)
            break
        case "aesaMode": m_cmd.faesaModeSetting(String(a)); break
        case "filter": m_hub.sigMixImgPixCount(Number(a)); break
        case "language": m_panel.f_chooseLanguage(a, b); break
        }
    }
}
