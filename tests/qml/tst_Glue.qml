import QtQuick
import QtTest
import "../../qmlsource/CppClass"
import "../../qmlsource/FunctionBtnContent"

// The glue documents turn the hub's and the command layer's signals into
// footer texts, tips, dialogs and the input mask.
Item {
    id: c_root

    QtObject {
        id: c_footer
        property string m_sonarStatusText
        property var tips: []
        function f_addTipsText(inMsg) { tips = tips.concat([inMsg]) }
    }
    QtObject {
        id: c_mask
        property bool visible: false
    }
    QtObject {
        id: c_dialog
        property string title
        property string m_text
        property int opens: 0
        function open() { ++opens }
    }
    Component {
        id: c_hubComponent
        CppInformationCenter {
            m_footer: c_footer
            m_forbiddenMask: c_mask
            m_warnMsgDialog: c_dialog
        }
    }
    Component {
        id: c_cmdComponent
        CppCmdDialog {
            m_footer: c_footer
            m_forbiddenMask: c_mask
            m_warnMsgDialog: c_dialog
            m_isLite: false
        }
    }

    // The real sliders and playback bar on a real hub, as the main window has them.
    Component {
        id: c_playbackSceneComponent
        Item {
            width: 800
            height: 300
            property alias hub: c_sceneHub
            property alias gamma: c_sceneGamma
            property alias brightness: c_sceneBrightness
            property alias range: c_sceneRange
            property alias workMode: c_sceneWorkMode
            property alias bar: c_sceneBar
            CppInformationCenter {
                id: c_sceneHub
                m_footer: c_footer
                m_readFileCtl: c_sceneBar
            }
            Column {
                width: 400
                WorkModelSlider { id: c_sceneWorkMode; width: 400; height: 30; m_hub: c_sceneHub }
                GammaSlider { id: c_sceneGamma; width: 400; height: 30; m_hub: c_sceneHub }
                GeneralSlider { id: c_sceneBrightness; width: 400; height: 30; m_hub: c_sceneHub }
                MaxDistSlider { id: c_sceneRange; width: 400; height: 30; m_hub: c_sceneHub }
            }
            ReadFileCtl {
                id: c_sceneBar
                y: 200
                width: 800
                height: 72
                visible: false
                m_hub: c_sceneHub
            }
        }
    }

    TestCase {
        name: "Glue"

        function init() {
            c_footer.m_sonarStatusText = ""
            c_footer.tips = []
            c_mask.visible = false
            c_dialog.title = ""
            c_dialog.m_text = ""
            c_dialog.opens = 0
        }

        function test_connectionStates() {
            var hub = createTemporaryObject(c_hubComponent, c_root)
            hub.deviceName = "HEAD-1"
            hub.f_setConnectStatusTryConnect()
            compare(c_footer.m_sonarStatusText, "连接中")
            hub.f_setConnectStatusConnected()
            compare(c_footer.m_sonarStatusText, "已连接")
            hub.f_setConnectStatusNone()
            compare(c_footer.m_sonarStatusText, "未连接")
            compare(c_footer.tips, ["连接中", "已连接：HEAD-1", "点击连接声纳"])
        }

        // Texts already in the tips list keep their language; the connection
        // state in the footer follows a switch at once.
        function test_connectionStateFollowsTheLanguage_data() {
            return [
                { tag: "none", state: 0, english: "Not connected", chinese: "未连接" },
                { tag: "connecting", state: 1, english: "Connecting", chinese: "连接中" },
                { tag: "connected", state: 2, english: "Connected", chinese: "已连接" }
            ]
        }
        function test_connectionStateFollowsTheLanguage(data) {
            var hub = createTemporaryObject(c_hubComponent, c_root)
            if (data.state === 1)
                hub.f_setConnectStatusTryConnect()
            else if (data.state === 2)
                hub.f_setConnectStatusConnected()
            var tips = c_footer.tips
            _mLanguageSet.setLanguage("en_US")
            compare(c_footer.m_sonarStatusText, data.english)
            _mLanguageSet.setLanguage("zh_CN")
            compare(c_footer.m_sonarStatusText, data.chinese)
            compare(c_footer.tips, tips)
        }

        // What the buttons did to the head stays in the footer across a
        // switch of language (it used to fall back to the connection state),
        // and a loss of data or of the head shows over it.
        function test_footerStateSurvivesALanguageSwitch() {
            var hub = createTemporaryObject(c_hubComponent, c_root)
            hub.f_setConnectStatusConnected()
            hub.sonarStatus = 5 // the transmit button's state
            compare(c_footer.m_sonarStatusText, "已发射")
            _mLanguageSet.setLanguage("en_US")
            compare(c_footer.m_sonarStatusText, "Transmitter Enable")
            hub.noData = true
            compare(c_footer.m_sonarStatusText, "No data")
            _mLanguageSet.setLanguage("zh_CN")
            compare(c_footer.m_sonarStatusText, "无数据")
            hub.headLost = true
            compare(c_footer.m_sonarStatusText, "声纳已断开")
            hub.headLost = false
            hub.noData = false
            compare(c_footer.m_sonarStatusText, "已发射")
            // A new connection state replaces what was done to the last one.
            hub.f_setConnectStatusNone()
            compare(c_footer.m_sonarStatusText, "未连接")
        }

        function test_hubTipsDialogAndMask() {
            var hub = createTemporaryObject(c_hubComponent, c_root)
            hub.sigTipsCMD("tip")
            compare(c_footer.tips, ["tip"])
            hub.sigTipsDialog("标题", "内容")
            compare(c_dialog.title, "标题")
            compare(c_dialog.m_text, "内容")
            compare(c_dialog.opens, 1)
            hub.pauseWindow = true
            compare(c_mask.visible, true)
            hub.pauseWindow = false
            compare(c_mask.visible, false)
        }

        function test_compassResults_data() {
            return [
                { tag: "failed", result: 0, text: "校准指南针失败" },
                { tag: "calibrated", result: 1, text: "校准指南针成功" },
                { tag: "pressure zeroed", result: 2, text: "压力归零成功" },
                { tag: "timed out", result: 3, text: "操作超时" },
                { tag: "not sent", result: 4, text: "指令未发出，请检查连接" },
                { tag: "unknown", result: 9, text: "操作超时" }
            ]
        }
        function test_compassResults(data) {
            var cmd = createTemporaryObject(c_cmdComponent, c_root)
            c_mask.visible = true
            cmd.sigCompassRes(data.result)
            compare(c_dialog.title, "提示")
            compare(c_dialog.m_text, data.text)
            compare(c_dialog.opens, 1)
            compare(c_mask.visible, false)
        }

        // Version information opens the scene's own message dialog.
        function test_infoDialog() {
            var cmd = createTemporaryObject(c_cmdComponent, c_root)
            cmd.sigInfoDialog("版本信息", "V1.2")
            compare(c_dialog.title, "版本信息")
            compare(c_dialog.m_text, "V1.2")
            compare(c_dialog.opens, 1)
        }

        function test_commandReports() {
            var cmd = createTemporaryObject(c_cmdComponent, c_root)
            cmd.sig_cmdMsg("设置成功")
            compare(c_footer.tips, ["设置成功"])
            cmd.sigErrCirSet(0.5)
            compare(c_dialog.title, "错误")
            compare(c_dialog.m_text, "工作周期超出范围")
            c_mask.visible = true
            cmd.sigCloseForbiddenMask()
            compare(c_mask.visible, false)
        }

        // A file starts playing: the picture-side sliders turn into offsets,
        // the range limit becomes 300 m without the sonar being told, the bar
        // shows; the file's frames changing the hub's range leave the limit;
        // at the end everything is as before, the limit the sonar's range.
        function test_playbackSwitchesSlidersAndBar_data() {
            return [
                { tag: "standard, 150 m", level: 2, maxRange: 150, upper: 13, base: 20, nFrom: 18,
                  nTo: 22, bFrom: -2, bTo: 2 },
                { tag: "special user, 60 m", level: 1, maxRange: 60, upper: 10, base: 20, nFrom: 0,
                  nTo: 60, bFrom: -10, bTo: 10 },
                { tag: "developer, 400 m", level: 0, maxRange: 400, upper: 18, base: 0, nFrom: 0,
                  nTo: 60, bFrom: -10, bTo: 10 }
            ]
        }
        function test_playbackSwitchesSlidersAndBar(data) {
            var scene = createTemporaryObject(c_playbackSceneComponent, c_root)
            var hub = scene.hub
            hub.m_userStatus = data.level
            hub.gamma = 1.2
            hub.brightness = 20
            hub.brightnessBase = data.base
            hub.maxDist = 30
            hub.workModeNum = 3
            hub.maxRange = data.maxRange
            compare(scene.range.to, data.upper)
            compare(scene.gamma.from, 0.5)
            compare([scene.brightness.from, scene.brightness.to], [data.nFrom, data.nTo])
            verify(!scene.bar.visible)

            hub.isReadingFile = true
            verify(scene.bar.visible)
            compare([scene.gamma.from, scene.gamma.to, scene.gamma.value], [-0.5, 0.5, 0])
            compare([scene.brightness.from, scene.brightness.to, scene.brightness.value],
                    [data.bFrom, data.bTo, 0])
            compare(scene.range.to, 16)
            compare(scene.range.value, 7)
            compare(scene.workMode.to, 1)
            compare(hub.maxRange, data.maxRange)
            // The played frames carry their own range and gamma.
            hub.maxRange = 120
            hub.gamma = 0.8
            compare(scene.range.to, 16)
            compare(scene.gamma.value, 0)

            hub.isReadingFile = false
            verify(!scene.bar.visible)
            compare([scene.gamma.from, scene.gamma.to], [0.5, 1.5])
            compare(scene.gamma.value, 0.8)
            compare([scene.brightness.from, scene.brightness.to], [data.nFrom, data.nTo])
            compare(scene.brightness.value, 20)
            compare(scene.range.to, 12)
            compare(scene.range.value, 7)
            compare(scene.workMode.to, 2)
        }
    }
}
