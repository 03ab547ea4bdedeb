import QtQuick
import "../PublicFunction.js" as PublicFunction
import "PanelLogic.js" as PanelLogic

// Working parameters of the sonar for the developer and special-user levels.
PanelList {
    id: c_working
    m_rowDefs: [
        { key: "sync", kind: "combo" },
        { key: "signal", kind: "combo", levels: "D" },
        { key: "window", kind: "combo" },
        { key: "udpUpload", kind: "combo", levels: "D" },
        { key: "dataSource", kind: "combo" },
        { key: "dynImprove", kind: "combo", levels: "D" },
        { key: "staticIpEnable", kind: "combo" },
        { key: "aesaMode", kind: "combo" },
        { key: "median", kind: "combo", levels: "D" },
        { key: "range", kind: "input", chars: 10 },
        { key: "brightness", kind: "input", chars: 10, levels: "D" },
        { key: "syncDelay", kind: "input", chars: 10 },
        { key: "frequency", kind: "input", chars: 10, levels: "D" },
        { key: "soundSpeed", kind: "input", chars: 10 },
        { key: "angle", kind: "input", chars: 4, levels: "D" },
        { key: "firN", kind: "input", chars: 10, levels: "D" },
        { key: "tvg", kind: "tvg" },
        { key: "distReso", kind: "input", chars: 8, levels: "D" },
        { key: "cycle", kind: "inputAuto", chars: 10 },
        { key: "power", kind: "inputAuto", chars: 10 },
        { key: "sonarIp", kind: "input", chars: 15 },
        { key: "receiveAddress", kind: "address", levels: "D" },
        { key: "phase", kind: "phase", levels: "D" },
        { key: "receiverUpgrade", kind: "button", levels: "D" },
        { key: "threshold", kind: "input", chars: 10, levels: "D" }
    ]
    m_aesaKey: "aesaMode"
    m_aesaAnchors: ["静态IP使能：", "Fixed IP Enable:"]

    // The last value the phase row sent, after clamping.
    property real m_phaseClamped: 0

    // The receive-address row names its port field between the two inputs.
    function f_portLabel() { return qsTr(" 端口：") }
    function f_label(key) {
        switch (key) {
        case "sync": return qsTr("同步模式：")
        case "signal": return qsTr("信号模式：")
        case "window": return qsTr("窗函数：")
        case "udpUpload": return qsTr("udp数据上传：")
        case "dataSource": return qsTr("上传数据源：")
        case "dynImprove": return qsTr("动态改善：")
        case "staticIpEnable": return qsTr("静态IP使能：")
        case "aesaMode": return qsTr("发射模式：")
        case "median": return qsTr("中值滤波：")
        case "range": return qsTr("作用距离(m)：")
        case "brightness": return qsTr("亮度设置：")
        case "syncDelay": return qsTr("同步延迟(s)：")
        case "frequency": return qsTr("中心频率(kHz)：")
        case "soundSpeed": return qsTr("声速(m/s)：")
        case "angle": return qsTr("开角(°)：")
        case "firN": return "FirN:"
        case "tvg": return qsTr("TVG高级：")
        case "distReso": return qsTr("距离分辨率(mm)：")
        case "cycle": return qsTr("工作周期(s/帧)：")
        case "power": return qsTr("发射功率：")
        case "sonarIp": return qsTr("声呐静态IP：")
        case "receiveAddress": return qsTr("接收IP：")
        case "phase": return qsTr("相控发射模式：")
        case "receiverUpgrade": return qsTr("接收机程序升级：")
        case "threshold": return qsTr("检测阈值：")
        }
        return ""
    }
    function f_options(key) {
        switch (key) {
        case "sync": return ["Internal", "External", "Automatic", "Internal&Output"]
        case "signal": return ["Auto", "CW 30us", "CHIRP 1.6ms", "CHIRP 3.2ms", "CHIRP 6.4ms",
                               "CW 10us", "CHIRP 1.0ms", "CHIRP 2.5ms", "CW 5us"]
        case "window": return ["Rectangle", "Chebyshev 30dB", "Chebyshev 50dB", "Chebyshev 80dB", "Hamming"]
        case "udpUpload": return ["true", "false"]
        case "dataSource": return PanelLogic.f_dataSourceNames(m_userStatus)
        case "dynImprove":
        case "staticIpEnable":
        case "median": return ["false", "true"]
        case "aesaMode": return [qsTr("宽波束1"), qsTr("宽波束2"), qsTr("窄波束")]
        case "phase": return [qsTr("波束24°"), qsTr("波束12°"), qsTr("波束6°")]
        }
        return []
    }
    function f_buttonText(key) {
        switch (key) {
        case "cycle":
        case "power": return qsTr("自动")
        case "receiverUpgrade": return qsTr("升级")
        }
        return ""
    }
    function f_icon(key) { return "" }
    function f_initial(key) {
        switch (key) {
        case "median": return 1
        case "frequency": return "720"
        case "firN": return "0"
        case "threshold": return "0"
        }
        return undefined
    }
    function f_value(key) {
        if (!m_hub)
            return undefined
        switch (key) {
        case "sync": return Number(m_hub.syncModel)
        case "signal": return Number(m_hub.sigModel)
        case "window": return Number(m_hub.windowFunc)
        case "dataSource": return PanelLogic.f_dataSourceIndex(Number(m_hub.packType), m_userStatus)
        case "dynImprove": return Number(m_hub.dynImprove)
        case "aesaMode": return Number(m_hub.aesaMode)
        case "range": return PublicFunction.f_fixed(m_hub.maxDist, 2)
        case "brightness": return Number(m_hub.brightness)
        case "syncDelay": return Number(m_hub.syncDelay) / 1e6
        case "soundSpeed": return PublicFunction.f_fixed(m_hub.acousticVelocity, 2)
        case "angle": return PublicFunction.f_fixed(m_hub.horAngleReso, 2)
        case "tvg": return [PublicFunction.f_fixed(m_hub.TVGA, 4), PublicFunction.f_fixed(m_hub.TVGB, 4),
                            PublicFunction.f_fixed(m_hub.TVGC, 4)]
        case "distReso": return PublicFunction.f_fixed(m_hub.distReso * 1000, 2)
        case "cycle": return PublicFunction.f_fixed(m_hub.workCycle, 3)
        case "power": return Number(m_hub.power)
        case "sonarIp": return m_hub.dstIp
        case "receiveAddress": return [m_hub.hostIp, m_hub.hostUdpPort]
        case "phaseClamped": return m_phaseClamped
        }
        return undefined
    }
    function f_action(key, a, b, c) {
        switch (key) {
        case "sync": m_cmd.syncSetting(a); break
        case "signal": m_cmd.sigModeSetting(a); break
        case "window": m_cmd.winSetting(a); break
        case "udpUpload": m_cmd.setUdpSendFlag(a); break
        case "dataSource": m_cmd.dataSetting(PanelLogic.f_dataSourceCode(b)); break
        case "dynImprove": m_cmd.dynImproveSetting(a); break
        case "staticIpEnable": m_cmd.dhcpFlay(a); break
        case "aesaMode": m_cmd.faesaModeSetting(String(a)); break
        case "median": m_cmd.medianFilter(a); break
        case "range":
            m_cmd.maxSetting(a)
            if (m_userStatus === PanelLogic.kSpecialUser && m_iniInfo)
                m_iniInfo.curDist = Number(a)
            break
        case "brightness": m_cmd.luminSetting(a); break
        case "syncDelay": m_cmd.delaySetting(a); break
        case "frequency": m_cmd.realFcSetting(a); break
        case "soundSpeed": m_cmd.speedSetting(a); break
        case "angle": m_cmd.angleResSetting(a); break
        case "firN": m_cmd.firNSetting(a); break
        case "tvg": m_cmd.adtvgSetting(a, b, c); break
        case "distReso": m_cmd.distResSetting(a); break
        case "cycle": m_cmd.periodSetting(b === "auto" ? "0" : a); break
        case "power":
            if (b === "auto") {
                m_cmd.txSetting("255")
                m_panel.f_setEmitText(255)
            } else {
                m_cmd.txSetting(a)
                m_panel.f_setEmitText(a === "0" ? 0 : Number(a))
            }
            break
        case "sonarIp": m_panel.f_setSonarIp(a, qsTr("警告"), qsTr("启动状态下无法修改ip！"),
                                             qsTr("此操作会将声纳设备的ip修改为 %1！").arg(a),
                                             qsTr("ip地址格式错误，例如：192.168.1.100")); break
        case "receiveAddress":
            if (f_inputProblem("receiveIp", a) === "")
                m_cmd.ipAndPortSetting(a, b)
            else
                m_panel.f_message(qsTr("ip地址格式错误，例如：192.168.1.100"))
            break
        case "phase":
            // The command layer has no phase-control operation: the row only
            // keeps its value within the head's limits.
            m_phaseClamped = PanelLogic.f_clampPhase(b)
            break
        case "receiverUpgrade": m_cmd.updateRcv(); break
        case "threshold": m_cmd.detectionThreshold(a); break
        }
    }
}
