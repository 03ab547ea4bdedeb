import QtQuick
import QtTest
import CmdDialog.module 1.0
import "../../qmlsource/FunctionBtnContent"

// The settings side panel against stand-ins for the hub, the command layer,
// the settings object and the language switcher that record what the rows
// ask of them.
Item {
    id: c_root
    width: 1024
    height: 768

    QtObject {
        id: c_log
        property var calls: []
        function add(inCall) { calls = calls.concat([inCall]) }
    }

    Component {
        id: c_hubComponent
        QtObject {
            property int m_userStatus: 2
            property int m_connectStatus: 2
            property bool isReadingFile: false
            property real maxDist: 90
            property int aesaModeFlag: 0
            property int aesaMode: 0
            property int syncModel: 0
            property int sigModel: 0
            property int windowFunc: 0
            property int packType: 0
            property int dynImprove: 0
            property int brightness: 20
            property real syncDelay: 0
            property real acousticVelocity: 1500
            property real horAngleReso: 120
            property real distReso: 0.01
            property real workCycle: 0.1
            property int power: 0
            property string dstIp: "10.77.0.2"
            property string hostIp: "10.77.0.1"
            property string hostUdpPort: "5008"
            property bool isScreenProjection: false
            property bool isAvoidCollision: false
            property bool isDemodulatingChart: false
            property bool isShowSonarScale: true
            property bool demodulation: false
            property string videoCodec: "h264"
            signal sigNoScreen()
            signal sigEvdTransformProcess(real inProcess)
            signal sigEvdTransformFailed(string inMsg)
            signal sigDBToMP4ChangedRatio(real inRatio)
            signal sigDBToMP4Failed(string inMsg)
            function sigMixImgPixCount(inCount) { c_log.add("sigMixImgPixCount " + inCount) }
            function sigStartScreenProjection() { c_log.add("sigStartScreenProjection") }
            function sigStopScreenProjection() { c_log.add("sigStopScreenProjection") }
            function sigTipsCMD(inMsg) { c_log.add("sigTipsCMD " + inMsg) }
        }
    }
    // The real command layer, unconnected, for its setting rules only.
    CmdDialog {
        id: c_rules
    }
    Component {
        id: c_cmdComponent
        QtObject {
            function settingProblem(inKey, inText) { return c_rules.settingProblem(inKey, inText) }
            readonly property int settingRulesRevision: c_rules.settingRulesRevision
            property bool isUpdateApp: false
            property bool m_updateAccepted: true
            function maxSetting(t) { c_log.add("maxSetting " + t) }
            function luminSetting(t) { c_log.add("luminSetting " + t) }
            function txSetting(t) { c_log.add("txSetting " + t) }
            function periodSetting(t) { c_log.add("periodSetting " + t) }
            function syncSetting(v) { c_log.add("syncSetting " + v) }
            function dataSetting(v) { c_log.add("dataSetting " + v) }
            function faesaModeSetting(t) { c_log.add("faesaModeSetting " + t) }
            function adtvgSetting(a, b, c) { c_log.add("adtvgSetting " + a + " " + b + " " + c) }
            function saveConfigInfo() { c_log.add("saveConfigInfo") }
            function pressZeroSetting() { c_log.add("pressZeroSetting") }
            function getVersionInfo() { c_log.add("getVersionInfo") }
            function compassSetting() { c_log.add("compassSetting") }
            function setDevDefaultIp(t) { c_log.add("setDevDefaultIp " + t) }
            function ipAndPortSetting(a, b) { c_log.add("ipAndPortSetting " + a + " " + b) }
            function delaySetting(t) { c_log.add("delaySetting " + t) }
            function speedSetting(t) { c_log.add("speedSetting " + t) }
            function angleResSetting(t) { c_log.add("angleResSetting " + t) }
            function firNSetting(t) { c_log.add("firNSetting " + t) }
            function distResSetting(t) { c_log.add("distResSetting " + t) }
            function realFcSetting(t) { c_log.add("realFcSetting " + t) }
            function detectionThreshold(t) { c_log.add("detectionThreshold " + t) }
            function updateApp() { c_log.add("updateApp"); isUpdateApp = m_updateAccepted; return m_updateAccepted }
        }
    }
    Component {
        id: c_iniComponent
        QtObject {
            property real curDist: 0
            property int brightness: 0
            property real gamma: 0
        }
    }
    Component {
        id: c_languageComponent
        QtObject {
            property string m_current: "zh_CN"
            property var m_codes: ["zh_CN", "en_US"]
            signal languageChanged()
            function setLanguage(inCode) {
                c_log.add("setLanguage " + inCode)
                if (m_codes.indexOf(inCode) >= 0)
                    m_current = inCode
                languageChanged()
            }
            function getLanguageIdx(inCode) { return Math.max(0, m_codes.indexOf(inCode)) }
            function getLanguageName(inIdx) { return inIdx >= 0 && inIdx < 2 ? m_codes[inIdx] : "zh_CN" }
            function getCurrentLanguage() { return m_current }
        }
    }
    Component {
        id: c_windowComponent
        QtObject {
            property bool isSettingsOpen: true
            property real width: 1024
            property real mainContentWidth: 1024 * 0.64
            function f_setSettingsOpen(inOpen) { isSettingsOpen = inOpen; mainContentWidth = inOpen ? width * 0.64 : width }
        }
    }
    Component {
        id: c_functionBtnComponent
        QtObject {
            property bool m_start: false
            property int emitText: 0
        }
    }
    Component {
        id: c_dialogComponent
        QtObject {
            property string title
            property string m_text
            property string text
            property string m_sonarDefaultIp
            property var m_function: null
            property int opened: 0
            function open() { opened += 1 }
        }
    }
    Component {
        id: c_maskComponent
        QtObject { property bool visible: false }
    }
    Component {
        id: c_settingComponent
        Setting {
            height: 700
        }
    }

    // The window's navigation model as the display settings use it.
    Component {
        id: c_navComponent
        QtObject {
            property var stateTexts: ["实时", "过时", "无"]
            property int positionFormat: 0
            property var mounting: ["0", "0", "0"]
            property string headingOffset: "0"
            property var sources: [0, 0, 0]
            function source(inQuantity) { return sources[inQuantity] }
            function setSource(inQuantity, inIndex) { c_log.add("setSource " + inQuantity + " " + inIndex) }
            function offsetProblem(inKey, inText) {
                var limit = inKey === "headingOffset" ? 180 : 100
                return /^[-+]?[0-9]+(\.[0-9]*)?$/.test(inText) && Math.abs(Number(inText)) <= limit
                    ? "" : "limits " + inKey
            }
            function setMounting(a, b, c) { c_log.add("setMounting " + a + " " + b + " " + c); return true }
            function setHeadingOffset(a) { c_log.add("setHeadingOffset " + a); return true }
        }
    }

    // The line of navigation sources as the display settings use it.
    Component {
        id: c_navSourcesComponent
        QtObject {
            property string text: "nmea-udp:10110"
            function problem(inLine) { return inLine.indexOf("bad") >= 0 ? "unknown source type: bad" : "" }
            function apply(inLine) { c_log.add("apply " + inLine); text = inLine; return true }
        }
    }

    // The display's orientation choice and the fan's placement as the row uses them.
    Component {
        id: c_orientationComponent
        QtObject {
            property int orientation: 0
            readonly property bool northUp: orientation === 1
        }
    }
    Component {
        id: c_placementComponent
        QtObject {
            property bool placed: false
        }
    }

    TestCase {
        name: "Setting"
        when: windowShown

        function makePanel(inLevel, inHubValues) {
            c_log.calls = []
            var values = inHubValues || {}
            values.m_userStatus = inLevel
            var hub = createTemporaryObject(c_hubComponent, c_root, values)
            var panel = createTemporaryObject(c_settingComponent, c_root, {
                m_rootWindow: createTemporaryObject(c_windowComponent, c_root),
                m_hub: hub,
                m_cmd: createTemporaryObject(c_cmdComponent, c_root),
                m_iniInfo: createTemporaryObject(c_iniComponent, c_root),
                m_languageSet: createTemporaryObject(c_languageComponent, c_root),
                m_functionBtn: createTemporaryObject(c_functionBtnComponent, c_root),
                m_forbiddenMask: createTemporaryObject(c_maskComponent, c_root),
                m_warnMsgDialog: createTemporaryObject(c_dialogComponent, c_root),
                m_messageDialog: createTemporaryObject(c_dialogComponent, c_root)
            })
            panel.x = c_root.width - panel.width
            tryVerify(function () { return panel.width > 300 })
            waitForRendering(panel)
            c_log.calls = []
            return panel
        }
        function row(inList, inKey) {
            var found = findChild(inList, "row_" + inKey)
            verify(found, "row " + inKey)
            return found
        }
        function control(inList, inName) {
            var found = findChild(inList, inName)
            verify(found, inName)
            return found
        }
        function typeAndSet(inList, inKey, inText) {
            var input = control(inList, "input_" + inKey)
            input.forceActiveFocus()
            input.selectAll()
            input.text = inText
            mouseClick(control(inList, "set_" + inKey))
            return input
        }

        function test_rowsPerLevel_data() {
            return [
                { tag: "standard user, standard list", level: 2, list: "m_standardUserSetting",
                  labels: [" 压力校准", " 版本信息", " 升级程序", "作用距离(m)：", "滤波参数：", "语言："] },
                { tag: "special user, working parameters", level: 1, list: "m_workingParameters",
                  labels: ["同步模式：", "窗函数：", "上传数据源：", "静态IP使能：", "作用距离(m)：",
                           "同步延迟(s)：", "声速(m/s)：", "TVG高级：", "工作周期(s/帧)：", "发射功率：",
                           "声呐静态IP："] },
                { tag: "developer, working parameters", level: 0, list: "m_workingParameters",
                  labels: ["同步模式：", "信号模式：", "窗函数：", "udp数据上传：", "上传数据源：", "动态改善：",
                           "静态IP使能：", "中值滤波：", "作用距离(m)：", "亮度设置：", "同步延迟(s)：",
                           "中心频率(kHz)：", "声速(m/s)：", "开角(°)：", "FirN:", "TVG高级：",
                           "距离分辨率(mm)：", "工作周期(s/帧)：", "发射功率：", "声呐静态IP：",
                           "接收IP：", "相控发射模式：", "接收机程序升级：", "检测阈值："] },
                { tag: "special user, configuration", level: 1, list: "m_sonarConfig",
                  labels: [" 压力校准", " 保存配置", " 授时", " 版本信息", " 升级程序"] },
                { tag: "developer, configuration", level: 0, list: "m_sonarConfig",
                  labels: [" 指南针校准", " 压力校准", " 保存配置", " 恢复出厂配置", " 授时", " 版本信息",
                           " 升级程序"] },
                { tag: "special user, display", level: 1, list: "m_showSetting",
                  labels: ["投屏：", "避碰显示：", "网格：", "滤波参数：", "DB 转 mp4：", "DB 转 evd：", "视频编码：",
                           "时间显示：", "位置格式：", "画面方向：", "导航源：", "位置（无）：", "航向（无）：",
                           "姿态（无）：", "偏移 前/右/下(m)：", "艏向偏移(°)：", "语言："] },
                { tag: "developer, display", level: 0, list: "m_showSetting",
                  labels: ["投屏：", "网页观看：", "避碰显示：", "姿态显示：", "折线：", "网格：", "滤波参数：", "DB 转 mp4：",
                           "DB 转 evd：", "视频编码：", "解调数据显示方式：", "时间显示：", "位置格式：", "画面方向：",
                           "导航源：", "位置（无）：", "航向（无）：", "姿态（无）：", "偏移 前/右/下(m)：", "艏向偏移(°)：",
                           "语言："] }
            ]
        }
        function test_rowsPerLevel(data) {
            var panel = makePanel(data.level)
            compare(panel[data.list].f_rowLabels(), data.labels)
        }

        function test_onlyTheLevelsListIsShown_data() {
            return [
                { tag: "standard user", level: 2, standard: true },
                { tag: "special user", level: 1, standard: false },
                { tag: "developer", level: 0, standard: false }
            ]
        }
        function test_onlyTheLevelsListIsShown(data) {
            var panel = makePanel(data.level)
            compare(panel.m_standardUserSetting.visible, data.standard)
            compare(panel.m_tabBar.visible, !data.standard)
            if (!data.standard)
                compare(panel.m_tabBar.currentIndex, 2)
        }

        function test_enablingDuringConnectionAndPlayback_data() {
            return [
                { tag: "connected", connect: 2, reading: false, device: true },
                { tag: "connecting", connect: 1, reading: false, device: false },
                { tag: "not connected", connect: 0, reading: false, device: false },
                { tag: "connected, playing back", connect: 2, reading: true, device: false },
                { tag: "not connected, playing back", connect: 0, reading: true, device: false }
            ]
        }
        function test_enablingDuringConnectionAndPlayback(data) {
            var standard = makePanel(2, { m_connectStatus: data.connect, isReadingFile: data.reading })
            var list = standard.m_standardUserSetting
            compare(row(list, "range").enabled, data.device)
            compare(row(list, "pressure").enabled, data.device)
            compare(row(list, "filter").enabled, true)
            compare(row(list, "language").enabled, true)
            var developer = makePanel(0, { m_connectStatus: data.connect, isReadingFile: data.reading })
            compare(row(developer.m_workingParameters, "sync").enabled, data.device)
            compare(row(developer.m_sonarConfig, "saveConfig").enabled, data.device)
            // The display settings do not act on the sonar.
            compare(row(developer.m_showSetting, "grid").enabled, true)
        }

        function test_playbackEndRestoresOnlyWhenConnected() {
            var panel = makePanel(2, { m_connectStatus: 2, isReadingFile: true })
            var range = row(panel.m_standardUserSetting, "range")
            verify(!range.enabled)
            panel.m_hub.m_connectStatus = 0
            verify(!range.enabled)
            panel.m_hub.isReadingFile = false
            verify(!range.enabled)
            panel.m_hub.m_connectStatus = 2
            verify(range.enabled)
        }

        function test_inputShowsHubValueExceptWhileFocused() {
            var panel = makePanel(2)
            var list = panel.m_standardUserSetting
            var input = control(list, "input_range")
            compare(input.text, "90")
            panel.m_hub.maxDist = 30.5
            compare(input.text, "30.5")
            input.forceActiveFocus()
            input.text = "45"
            panel.m_hub.maxDist = 50
            compare(input.text, "45")
            mouseClick(control(list, "set_range"))
            compare(c_log.calls, ["maxSetting 45"])
            compare(panel.m_iniInfo.curDist, 45)
            // Once set, the input shows what the sonar reports again.
            compare(input.text, "50")
            panel.m_hub.maxDist = 45
            compare(input.text, "45")
        }

        // The largest range changes (another work mode) while a range is typed:
        // the field's verdict follows at once, both ways.
        // Every test starts from the default largest range.
        function cleanup() { c_rules.setMaxRange(0) }

        function test_rangeLimitFollowsTheWorkMode() {
            var panel = makePanel(2)
            var list = panel.m_standardUserSetting
            var input = control(list, "input_range")
            c_rules.setMaxRange(150)
            input.forceActiveFocus()
            input.text = "100"
            verify(control(list, "set_range").enabled)
            c_rules.setMaxRange(60)
            verify(!control(list, "set_range").enabled)
            compare(String(input.color), "#ff0000")
            c_rules.setMaxRange(120)
            verify(control(list, "set_range").enabled)
            input.focus = false
        }

        function test_refusedValueIsNotSentAndHubValueComesBack_data() {
            return [
                { tag: "letters", text: "abc" },
                { tag: "empty", text: "" },
                { tag: "two dots", text: "1.2.3" }
            ]
        }
        function test_refusedValueIsNotSentAndHubValueComesBack(data) {
            var panel = makePanel(2)
            var list = panel.m_standardUserSetting
            var input = control(list, "input_range")
            input.forceActiveFocus()
            input.text = data.text
            verify(!control(list, "set_range").enabled)
            compare(String(input.color), "#ff0000")
            mouseClick(control(list, "set_range"))
            compare(c_log.calls, [])
            compare(panel.m_iniInfo.curDist, 0)
            input.focus = false
            compare(input.text, "90")
        }

        // A work cycle the command layer refuses (too short for the range):
        // the input shows the sonar's cycle again, not the refused text.
        function test_cycleRefusedShowsTheSonarsValueAgain() {
            var panel = makePanel(1)
            panel.m_tabBar.currentIndex = 0
            var list = panel.m_workingParameters
            list.f_showRow("cycle")
            waitForRendering(panel)
            var input = typeAndSet(list, "cycle", "0.01")
            compare(c_log.calls, ["periodSetting 0.01"])
            compare(input.text, "0.1")
            mouseClick(control(list, "auto_cycle"))
            compare(c_log.calls, ["periodSetting 0.01", "periodSetting 0"])
        }

        function test_rangeStoredByLevel_data() {
            return [
                { tag: "special user", level: 1, stored: 75 },
                { tag: "developer", level: 0, stored: 0 }
            ]
        }
        function test_rangeStoredByLevel(data) {
            var panel = makePanel(data.level)
            panel.m_tabBar.currentIndex = 0
            waitForRendering(panel)
            typeAndSet(panel.m_workingParameters, "range", "75")
            compare(c_log.calls, ["maxSetting 75"])
            compare(panel.m_iniInfo.curDist, data.stored)
        }

        function test_transmitPowerInput_data() {
            return [
                { tag: "101", text: "101", valid: false },
                { tag: "100", text: "100", valid: true },
                { tag: "0", text: "0", valid: true },
                { tag: "255", text: "255", valid: true },
                { tag: "256", text: "256", valid: false },
                { tag: "leading zero", text: "05", valid: false },
                { tag: "sign", text: "-1", valid: false },
                { tag: "42", text: "42", valid: true }
            ]
        }
        function test_transmitPowerInput(data) {
            var panel = makePanel(1)
            panel.m_tabBar.currentIndex = 0
            var list = panel.m_workingParameters
            list.f_showRow("power")
            waitForRendering(panel)
            var input = control(list, "input_power")
            input.forceActiveFocus()
            input.text = data.text
            compare(control(list, "set_power").enabled, data.valid)
            compare(control(list, "auto_power").enabled, data.valid)
            compare(String(input.color), data.valid ? "#1a4d99" : "#ff0000")
            if (data.valid) {
                mouseClick(control(list, "set_power"))
                compare(c_log.calls, ["txSetting " + data.text])
                compare(panel.m_functionBtn.emitText, Number(data.text))
            }
        }

        // In the narrow panel of a 1024-wide window the fields of the rows
        // with several of them still show their whole values.
        function test_compoundFieldsShowWholeValues_data() {
            return [
                { tag: "receive port", key: "receiveAddress", field: "port_receiveAddress", text: "65535" },
                { tag: "receive address", key: "receiveAddress", field: "input_receiveAddress", text: "10.77.0.1" },
                { tag: "TVG a", key: "tvg", field: "input_tvg0", text: "0.0015" },
                { tag: "TVG c", key: "tvg", field: "input_tvg2", text: "12.125" }
            ]
        }
        function test_compoundFieldsShowWholeValues(data) {
            var panel = makePanel(0)
            panel.m_tabBar.currentIndex = 0
            var list = panel.m_workingParameters
            list.f_showRow(data.key)
            waitForRendering(panel)
            var field = control(list, data.field)
            field.text = data.text
            verify(field.contentWidth <= field.width - field.leftPadding - field.rightPadding,
                   data.text + ": " + field.contentWidth + " in " + field.width)
            verify(field.font.pixelSize >= 12, "pixel size " + field.font.pixelSize)
            // Inside the panel.
            var right = field.mapToItem(panel, field.width, 0).x
            verify(right <= panel.width, "right edge " + right)
        }

        function test_phaseChoiceShowsWhole() {
            var panel = makePanel(0)
            panel.m_tabBar.currentIndex = 0
            var list = panel.m_workingParameters
            list.f_showRow("phase")
            waitForRendering(panel)
            var combo = control(list, "combo_phase")
            compare(combo.displayText, "波束24°")
            verify(combo.contentItem.implicitWidth <= combo.contentItem.width + 0.5,
                   combo.contentItem.implicitWidth + " in " + combo.contentItem.width)
        }

        function test_receiveAddressNamesItsPort() {
            var panel = makePanel(0)
            panel.m_tabBar.currentIndex = 0
            var list = panel.m_workingParameters
            list.f_showRow("receiveAddress")
            waitForRendering(panel)
            compare(control(list, "label_receiveAddress").text, "接收IP：")
            compare(list.f_portLabel(), " 端口：")
        }

        function test_sonarStaticAddress_data() {
            return [
                { tag: "valid", text: "192.168.1.20", started: false, opened: 1,
                  message: "此操作会将声纳设备的ip修改为 192.168.1.20！", defaultIp: "192.168.1.20" },
                { tag: "started", text: "192.168.1.20", started: true, opened: 1,
                  message: "启动状态下无法修改ip！", defaultIp: "" },
                // Refused before any confirmation: the set button stays off.
                { tag: "group over 255", text: "192.168.1.300", started: false, opened: 0,
                  message: "", defaultIp: "" },
                { tag: "three groups", text: "192.168.1", started: false, opened: 0,
                  message: "", defaultIp: "" }
            ]
        }
        function test_sonarStaticAddress(data) {
            var panel = makePanel(1)
            panel.m_functionBtn.m_start = data.started
            panel.m_tabBar.currentIndex = 0
            var list = panel.m_workingParameters
            list.f_showRow("sonarIp")
            waitForRendering(panel)
            typeAndSet(list, "sonarIp", data.text)
            compare(control(list, "set_sonarIp").enabled, data.opened === 1)
            compare(panel.m_warnMsgDialog.opened, data.opened)
            compare(panel.m_warnMsgDialog.m_text, data.message)
            compare(panel.m_warnMsgDialog.m_sonarDefaultIp, data.defaultIp)
            compare(c_log.calls, [])
            var input = control(list, "input_sonarIp")
            input.forceActiveFocus()
            input.text = data.text
            keyClick(Qt.Key_Return)
            compare(panel.m_warnMsgDialog.opened, data.opened * 2)
        }

        // An address that reaches the panel's handler by another way than the
        // row is refused there too, before the confirmation.
        function test_sonarStaticAddressCheckedBeforeConfirmation() {
            var panel = makePanel(1)
            panel.f_setSonarIp("192.168.1.300", "警告", "启动状态下无法修改ip！",
                               "此操作会修改声纳设备的ip！", "ip地址格式错误，例如：192.168.1.100")
            compare(panel.m_warnMsgDialog.m_text, "ip地址格式错误，例如：192.168.1.100")
            compare(panel.m_warnMsgDialog.m_sonarDefaultIp, "")
        }

        // Field x input x (Return, click): what the command layer is asked to
        // send. Nothing for a refused text, which shows its limits instead.
        function test_typedSettingsReachTheSonarOnlyWhenValid_data() {
            var rows = [
                { key: "range", text: "-5", sent: "" },
                { key: "range", text: "1e8", sent: "" },
                { key: "range", text: "abc", sent: "" },
                { key: "range", text: "", sent: "" },
                { key: "range", text: "0.5", sent: "" },
                { key: "range", text: "1", sent: "maxSetting 1" },
                { key: "range", text: "150", sent: "maxSetting 150" },
                { key: "range", text: "150.5", sent: "" },
                { key: "soundSpeed", text: "-1500", sent: "" },
                { key: "soundSpeed", text: "1e9", sent: "" },
                { key: "soundSpeed", text: "abc", sent: "" },
                { key: "soundSpeed", text: "1300", sent: "speedSetting 1300" },
                { key: "soundSpeed", text: "1480", sent: "speedSetting 1480" },
                { key: "syncDelay", text: "-3", sent: "" },
                { key: "syncDelay", text: "0", sent: "delaySetting 0" },
                { key: "power", text: "300", sent: "" },
                { key: "power", text: "abc", sent: "" },
                { key: "power", text: "100", sent: "txSetting 100" },
                { key: "angle", text: "0", sent: "" },
                { key: "angle", text: "360", sent: "angleResSetting 360" },
                { key: "firN", text: "65536", sent: "" },
                { key: "firN", text: "65535", sent: "firNSetting 65535" },
                { key: "distReso", text: "0", sent: "" },
                { key: "frequency", text: "-720", sent: "" },
                { key: "brightness", text: "300", sent: "" },
                { key: "brightness", text: "60", sent: "luminSetting 60" },
                { key: "threshold", text: "256", sent: "" },
                { key: "cycle", text: "-0.1", sent: "" }
            ]
            var out = []
            for (var i = 0; i < rows.length; ++i) {
                var ways = ["click", "return"]
                for (var j = 0; j < ways.length; ++j) {
                    out.push({ tag: rows[i].key + " '" + rows[i].text + "' " + ways[j],
                               key: rows[i].key, text: rows[i].text, way: ways[j],
                               sent: rows[i].sent })
                }
            }
            return out
        }
        function test_typedSettingsReachTheSonarOnlyWhenValid(data) {
            var panel = makePanel(0)
            panel.m_tabBar.currentIndex = 0
            var list = panel.m_workingParameters
            list.f_showRow(data.key)
            waitForRendering(panel)
            var input = control(list, "input_" + data.key)
            input.forceActiveFocus()
            input.selectAll()
            input.text = data.text
            var check = control(list, "check_" + data.key)
            if (data.way === "click")
                mouseClick(control(list, "set_" + data.key))
            else
                keyClick(Qt.Key_Return)
            compare(c_log.calls, data.sent === "" ? [] : [data.sent])
            if (data.sent === "") {
                // Still being edited, red, with the limits beside it.
                verify(input.activeFocus)
                compare(String(input.color), "#ff0000")
                verify(!control(list, "set_" + data.key).enabled)
                compare(check.m_problem, c_rules.settingProblem(data.key, data.text))
                verify(check.m_problem !== "")
                var reason = check.m_reasonTip
                compare(reason.visible, true)
                compare(reason.text, check.m_problem)
            } else {
                compare(check.m_problem, "")
            }
        }

        function test_receiveAddressRow_data() {
            var rows = [
                { tag: "port 0", ip: "10.77.0.1", port: "0", sent: "" },
                { tag: "port 65536", ip: "10.77.0.1", port: "65536", sent: "" },
                { tag: "group over 255", ip: "10.77.0.300", port: "5008", sent: "" },
                { tag: "valid", ip: "10.77.0.1", port: "5009", sent: "ipAndPortSetting 10.77.0.1 5009" }
            ]
            var out = []
            for (var i = 0; i < rows.length; ++i) {
                out.push({ tag: rows[i].tag + " click", ip: rows[i].ip, port: rows[i].port,
                           sent: rows[i].sent, way: "click" })
                out.push({ tag: rows[i].tag + " return", ip: rows[i].ip, port: rows[i].port,
                           sent: rows[i].sent, way: "return" })
            }
            return out
        }
        function test_receiveAddressRow(data) {
            var panel = makePanel(0)
            panel.m_tabBar.currentIndex = 0
            var list = panel.m_workingParameters
            list.f_showRow("receiveAddress")
            waitForRendering(panel)
            var ip = control(list, "input_receiveAddress")
            var port = control(list, "port_receiveAddress")
            ip.forceActiveFocus()
            ip.text = data.ip
            port.forceActiveFocus()
            port.text = data.port
            compare(control(list, "set_receiveAddress").enabled, data.sent !== "")
            if (data.way === "click")
                mouseClick(control(list, "set_receiveAddress"))
            else
                keyClick(Qt.Key_Return)
            compare(c_log.calls, data.sent === "" ? [] : [data.sent])
            if (data.sent === "")
                verify(control(list, "check_receiveAddress").m_problem !== "")
            // The port's reason stays beside it while it is being edited.
            compare(control(list, "check_receiveAddress").m_portReasonTip.visible,
                    data.port === "0" || data.port === "65536")
        }

        function test_tvgRowRefusesAnyBadPart() {
            var panel = makePanel(1)
            panel.m_tabBar.currentIndex = 0
            var list = panel.m_workingParameters
            list.f_showRow("tvg")
            waitForRendering(panel)
            var b = control(list, "input_tvg1")
            b.forceActiveFocus()
            // None of the three refreshes while one is being edited.
            control(list, "input_tvg0").text = "1"
            control(list, "input_tvg2").text = "3"
            b.text = "x"
            keyClick(Qt.Key_Return)
            verify(!control(list, "set_tvg").enabled)
            compare(c_log.calls, [])
            b.text = "2.5"
            keyClick(Qt.Key_Return)
            compare(c_log.calls, ["adtvgSetting 1 2.5 3"])
        }

        function test_saveConfiguration_data() {
            return [
                { tag: "stopped", started: false, calls: ["saveConfigInfo"], warned: 0 },
                { tag: "started", started: true, calls: [], warned: 1 }
            ]
        }
        function test_saveConfiguration(data) {
            var panel = makePanel(1)
            panel.m_functionBtn.m_start = data.started
            panel.m_tabBar.currentIndex = 1
            waitForRendering(panel)
            mouseClick(control(panel.m_sonarConfig, "action_saveConfig"))
            compare(c_log.calls, data.calls)
            compare(panel.m_warnMsgDialog.opened, data.warned)
            if (data.warned)
                compare(panel.m_warnMsgDialog.m_text, "启动状态下无法保存！")
        }

        function test_compassAsksFirst() {
            var panel = makePanel(0)
            panel.m_tabBar.currentIndex = 1
            waitForRendering(panel)
            mouseClick(control(panel.m_sonarConfig, "action_compass"))
            compare(c_log.calls, [])
            compare(panel.m_messageDialog.opened, 1)
            compare(panel.m_messageDialog.title, "确认校准")
            panel.m_messageDialog.m_function()
            compare(c_log.calls, ["compassSetting"])
            compare(panel.m_forbiddenMask.visible, true)
        }

        function test_transmitModeRowFollowsTheFlag_data() {
            return [
                { tag: "standard list", level: 2, list: "m_standardUserSetting", after: "range" },
                { tag: "working parameters", level: 1, list: "m_workingParameters", after: "staticIpEnable" }
            ]
        }
        function test_transmitModeRowFollowsTheFlag(data) {
            var panel = makePanel(data.level)
            var list = panel[data.list]
            compare(list.f_indexOfKey("aesaMode"), -1)
            panel.m_hub.aesaModeFlag = 1
            compare(list.f_indexOfKey("aesaMode"), list.f_indexOfKey(data.after) + 1)
            panel.m_hub.aesaModeFlag = 2
            compare(list.f_rowKeys().filter(function (k) { return k === "aesaMode" }).length, 1)
            panel.m_hub.aesaModeFlag = 0
            compare(list.f_indexOfKey("aesaMode"), -1)
        }

        function test_transmitModePresentAtCreation() {
            var panel = makePanel(2, { aesaModeFlag: 1, aesaMode: 2 })
            var list = panel.m_standardUserSetting
            compare(list.f_indexOfKey("aesaMode"), list.f_indexOfKey("range") + 1)
            waitForRendering(panel)
            compare(control(list, "combo_aesaMode").currentIndex, 2)
        }

        function test_languageRowFollowsTheSwitcher() {
            var panel = makePanel(2)
            var combo = control(panel.m_standardUserSetting, "combo_language")
            compare(combo.currentIndex, 0)
            combo.currentIndex = 1
            combo.activated(1)
            compare(c_log.calls, ["setLanguage en_US"])
            compare(panel.m_languageSet.getCurrentLanguage(), "en_US")
            // A switch made elsewhere (the other list) shows here too.
            panel.m_languageSet.setLanguage("zh_CN")
            compare(combo.currentIndex, 0)
        }

        function test_filterSelectorSendsTheDigit() {
            var panel = makePanel(2)
            var selector = control(panel.m_standardUserSetting, "selector_filter")
            compare(selector.m_current, 1)
            mouseClick(selector, selector.width * 5 / 6, selector.height / 2)
            compare(selector.m_current, 2)
            compare(c_log.calls, ["sigMixImgPixCount 3"])
        }

        function test_upgradeOpensTheProgressDialogOnlyWhenAccepted_data() {
            return [
                { tag: "accepted", accepted: true, open: true },
                { tag: "refused", accepted: false, open: false }
            ]
        }
        function test_upgradeOpensTheProgressDialogOnlyWhenAccepted(data) {
            var panel = makePanel(2)
            panel.m_cmd.m_updateAccepted = data.accepted
            mouseClick(control(panel.m_standardUserSetting, "action_upgrade"))
            compare(c_log.calls, ["updateApp"])
            compare(panel.m_upgradeDialog.visible, data.open)
            compare(panel.m_forbiddenMask.visible, data.open)
            if (data.open) {
                tryCompare(panel.m_upgradeDialog, "m_step", 650, 20000)
                compare(panel.m_cmd.isUpdateApp, false)
                panel.m_upgradeDialog.close()
                tryCompare(panel.m_forbiddenMask, "visible", false)
                compare(panel.m_upgradeDialog.m_step, 0)
            }
        }

        function test_closeMarkClosesThePanel() {
            var panel = makePanel(2)
            mouseClick(control(panel, "settingClose"))
            compare(panel.m_rootWindow.isSettingsOpen, false)
            tryCompare(panel, "visible", false)
        }

        function test_demodulationViewTogglesOnChange() {
            var panel = makePanel(0)
            waitForRendering(panel)
            var combo = control(panel.m_showSetting, "combo_demodulation")
            compare(combo.currentIndex, 1)
            combo.activated(1)
            compare(panel.m_hub.demodulation, false)
            combo.currentIndex = 0
            combo.activated(0)
            compare(panel.m_hub.demodulation, true)
            combo.currentIndex = 1
            combo.activated(1)
            compare(panel.m_hub.demodulation, false)
        }

        // The codec row shows the hub's codec and sets it: what the window's
        // exports and its recording are written with.
        function test_navigationRows() {
            var panel = makePanel(1)
            var list = panel.m_showSetting
            list.m_nav = createTemporaryObject(c_navComponent, c_root)
            list.f_showRow("navHeading")
            waitForRendering(panel)
            compare(control(list, "label_navPosition").text, "位置（实时）：")
            compare(control(list, "label_navHeading").text, "航向（过时）：")
            var combo = control(list, "combo_navHeading")
            compare(combo.count, 5)
            combo.activated(4)
            compare(c_log.calls, ["setSource 1 4"])
            c_log.calls = []

            // An offset beyond its limits is never sent; all three parts go together.
            list.f_showRow("mounting")
            waitForRendering(panel)
            var forward = control(list, "input_mounting0")
            forward.forceActiveFocus()
            control(list, "input_mounting1").text = "-2"
            control(list, "input_mounting2").text = "1.5"
            forward.text = "150"
            keyClick(Qt.Key_Return)
            verify(!control(list, "set_mounting").enabled)
            compare(c_log.calls, [])
            forward.text = "12.5"
            keyClick(Qt.Key_Return)
            compare(c_log.calls, ["setMounting 12.5 -2 1.5"])
            c_log.calls = []

            list.f_showRow("headingOffset")
            waitForRendering(panel)
            var offset = control(list, "input_headingOffset")
            offset.forceActiveFocus()
            offset.text = "1e2"
            verify(!control(list, "set_headingOffset").enabled)
            offset.text = "-7.5"
            mouseClick(control(list, "set_headingOffset"))
            compare(c_log.calls, ["setHeadingOffset -7.5"])
        }

        // The sources are one line in the command line's forms: a line the
        // rule refuses is never applied.
        function test_navigationSourcesRow() {
            var panel = makePanel(1)
            var list = panel.m_showSetting
            list.m_navSources = createTemporaryObject(c_navSourcesComponent, c_root)
            list.f_showRow("navSources")
            waitForRendering(panel)
            var line = control(list, "input_navSources")
            compare(line.text, "nmea-udp:10110")
            line.forceActiveFocus()
            line.text = "nmea-udp:10110, bad:1"
            verify(!control(list, "set_navSources").enabled)
            keyClick(Qt.Key_Return)
            compare(c_log.calls, [])
            line.text = "nmea-udp:10110, mavlink-udp:14550"
            keyClick(Qt.Key_Return)
            compare(c_log.calls, ["apply nmea-udp:10110, mavlink-udp:14550"])
            // Longer than a short field: eight sources fit.
            verify(line.maximumLength >= 8 * 25)
        }

        // The row shows and sets the stored choice; north-up chosen without a
        // live heading says that it waits for one.
        function test_orientationRow_data() {
            return [
                { tag: "head-up", stored: 0, placed: false, label: "画面方向：" },
                { tag: "north-up, heading live", stored: 1, placed: true, label: "画面方向：" },
                { tag: "north-up, no live heading", stored: 1, placed: false,
                  label: "画面方向（北向朝上待实时航向）：" }
            ]
        }
        function test_orientationRow(data) {
            var panel = makePanel(1)
            var list = panel.m_showSetting
            var orientation = createTemporaryObject(c_orientationComponent, c_root, { orientation: data.stored })
            var placement = createTemporaryObject(c_placementComponent, c_root, { placed: data.placed })
            list.m_orientation = orientation
            list.m_placement = placement
            list.f_showRow("orientation")
            waitForRendering(panel)
            compare(control(list, "label_orientation").text, data.label)
            var combo = control(list, "combo_orientation")
            compare(combo.count, 2)
            tryCompare(combo, "currentIndex", data.stored)
            combo.currentIndex = 1 - data.stored
            combo.activated(1 - data.stored)
            compare(orientation.orientation, 1 - data.stored)
            // The label follows the heading coming and going.
            orientation.orientation = 1
            placement.placed = true
            compare(control(list, "label_orientation").text, "画面方向：")
            placement.placed = false
            compare(control(list, "label_orientation").text, "画面方向（北向朝上待实时航向）：")
        }

        function test_videoCodecRow() {
            var panel = makePanel(1)
            waitForRendering(panel)
            var combo = control(panel.m_showSetting, "combo_videoCodec")
            compare(combo.count, 2)
            compare(combo.currentIndex, 0)
            combo.currentIndex = 1
            combo.activated(1)
            compare(panel.m_hub.videoCodec, "mp4v")
            combo.activated(0)
            compare(panel.m_hub.videoCodec, "h264")
            panel.m_hub.videoCodec = "mp4v"
            tryCompare(combo, "currentIndex", 1)
        }

        function test_displaySwitches() {
            var panel = makePanel(0)
            waitForRendering(panel)
            var list = panel.m_showSetting
            mouseClick(control(list, "switch_projection"))
            compare(c_log.calls, ["sigStartScreenProjection"])
            panel.m_hub.isScreenProjection = true
            mouseClick(control(list, "switch_projection"))
            compare(c_log.calls, ["sigStartScreenProjection", "sigStopScreenProjection"])
            mouseClick(control(list, "switch_projection"))
            panel.m_hub.sigNoScreen()
            compare(control(list, "switch_projection").checked, false)
            // Projecting, then the screen is unplugged: off, and the next toggle starts again.
            panel.m_hub.isScreenProjection = false
            c_log.calls = []
            mouseClick(control(list, "switch_projection"))
            compare(c_log.calls, ["sigStartScreenProjection"])
            panel.m_hub.isScreenProjection = true
            compare(control(list, "switch_projection").checked, true)
            panel.m_hub.isScreenProjection = false
            compare(control(list, "switch_projection").checked, false)
            mouseClick(control(list, "switch_projection"))
            compare(c_log.calls, ["sigStartScreenProjection", "sigStartScreenProjection"])
            mouseClick(control(list, "switch_avoidCollision"))
            compare(panel.m_hub.isAvoidCollision, true)
            mouseClick(control(list, "switch_posture"))
            compare(panel.m_posture, true)
            mouseClick(control(list, "switch_grid"))
            compare(panel.m_hub.isShowSonarScale, false)
            mouseClick(control(list, "switch_grid"))
            compare(panel.m_hub.isShowSonarScale, true)
        }

        // The web view's switch starts and stops the service and shows
        // whether it serves: a start that fails leaves it off.
        function test_webViewSwitchFollowsTheService_data() {
            return [
                { tag: "starts", canStart: true, checked: true },
                { tag: "cannot listen", canStart: false, checked: false }
            ]
        }
        function test_webViewSwitchFollowsTheService(data) {
            var panel = makePanel(0)
            var list = panel.m_showSetting
            var service = createTemporaryQmlObject(
                "import QtQuick; QtObject { property bool serving: false; property bool canStart: true; "
                + "function setServing(on) { serving = on && canStart; return serving === on } }", c_root)
            service.canStart = data.canStart
            list.m_viewSharing = service
            var toggle = control(list, "switch_webView")
            compare(toggle.checked, false)
            mouseClick(toggle)
            compare(service.serving, data.checked)
            tryCompare(toggle, "checked", data.checked)
            if (!data.checked)
                return
            mouseClick(toggle)
            compare(service.serving, false)
            tryCompare(toggle, "checked", false)
        }

        // A conversion's row stays busy (its progress disc shown, its button
        // off) until the export reports exactly 1 or its early end.
        function test_conversionRowsFollowTheExport_data() {
            return [
                { tag: "evd completes", key: "toEvd", progress: "m_evdProgress",
                  ratio: "sigEvdTransformProcess", failed: "", tips: [] },
                { tag: "evd ends early", key: "toEvd", progress: "m_evdProgress",
                  ratio: "sigEvdTransformProcess", failed: "sigEvdTransformFailed",
                  tips: ["sigTipsCMD ended early"] },
                { tag: "mp4 completes", key: "toMp4", progress: "m_mp4Progress",
                  ratio: "sigDBToMP4ChangedRatio", failed: "", tips: [] },
                { tag: "mp4 ends early", key: "toMp4", progress: "m_mp4Progress",
                  ratio: "sigDBToMP4ChangedRatio", failed: "sigDBToMP4Failed",
                  tips: ["sigTipsCMD ended early"] }
            ]
        }
        function test_conversionRowsFollowTheExport(data) {
            var panel = makePanel(0)
            var list = panel.m_showSetting
            verify(!list.f_busy(data.key))
            list[data.progress] = 0
            verify(list.f_busy(data.key))
            panel.m_hub[data.ratio](0.5)
            compare(list.f_value(data.key), 0.5)
            panel.m_hub[data.ratio](0.995)
            verify(list.f_busy(data.key))
            compare(c_log.calls, [])
            if (data.failed !== "")
                panel.m_hub[data.failed]("ended early")
            else
                panel.m_hub[data.ratio](1.0)
            verify(!list.f_busy(data.key))
            compare(list.f_value(data.key), undefined)
            compare(c_log.calls, data.tips)
        }
    }
}
