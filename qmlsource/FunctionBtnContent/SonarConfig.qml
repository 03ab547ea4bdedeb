import QtQuick

// Sonar configuration actions for the developer and special-user levels.
PanelList {
    id: c_config
    m_rowHeight: 24
    m_fontSize: 24
    m_rowDefs: [
        { key: "compass", kind: "action", levels: "D" },
        { key: "pressure", kind: "action" },
        { key: "saveConfig", kind: "action" },
        { key: "factoryReset", kind: "action", levels: "D" },
        { key: "timeService", kind: "action" },
        { key: "version", kind: "action" },
        { key: "upgrade", kind: "action" }
    ]

    function f_label(key) {
        switch (key) {
        case "compass": return qsTr(" 指南针校准")
        case "pressure": return qsTr(" 压力校准")
        case "saveConfig": return qsTr(" 保存配置")
        case "factoryReset": return qsTr(" 恢复出厂配置")
        case "timeService": return qsTr(" 授时")
        case "version": return qsTr(" 版本信息")
        case "upgrade": return qsTr(" 升级程序")
        }
        return ""
    }
    function f_icon(key) {
        switch (key) {
        case "compass": return Qt.resolvedUrl("../image/icon-judcompass.svg")
        case "pressure": return Qt.resolvedUrl("../image/icon-pressure.svg")
        case "saveConfig": return Qt.resolvedUrl("../image/icon-saveConfig.svg")
        case "factoryReset": return Qt.resolvedUrl("../image/icon-readSD.svg")
        case "timeService": return Qt.resolvedUrl("../image/icon-timeService.svg")
        case "version": return Qt.resolvedUrl("../image/icon-VersionInfo.svg")
        case "upgrade": return Qt.resolvedUrl("../image/icon-writePermission.svg")
        }
        return ""
    }
    function f_options(key) { return [] }
    function f_buttonText(key) { return "" }
    function f_value(key) { return undefined }
    function f_action(key) {
        switch (key) {
        case "compass":
            m_panel.f_confirmCompass(qsTr("确认校准"),
                                     qsTr("确定要开始校准?这将需要100秒,在此过程中将无法进行任何操作!"))
            break
        case "pressure": m_panel.f_pressZero(); break
        case "saveConfig":
            if (m_panel.f_isStarted())
                m_panel.f_warn(qsTr("警告"), qsTr("启动状态下无法保存！"))
            else
                m_cmd.saveConfigInfo()
            break
        case "factoryReset": m_cmd.restoreFacSet(); break
        case "timeService": m_cmd.timeService(); break
        case "version": m_panel.f_versionInfo(); break
        case "upgrade": m_panel.f_upgrade(); break
        }
    }
}
