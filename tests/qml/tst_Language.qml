import QtQuick
import QtTest
import "../../qmlsource/FunctionBtnContent"

// The panel with the application's language switcher: choosing English in
// the language row retranslates the panel at once, and the row follows a
// switch made elsewhere.
Item {
    id: c_root
    width: 1024
    height: 768

    Component {
        id: c_hubComponent
        QtObject {
            property int m_userStatus: 2
            property int m_connectStatus: 0
            property bool isReadingFile: false
            property real maxDist: 90
            property int aesaModeFlag: 0
            property int aesaMode: 0
            property bool isShowSonarScale: true
            function sigMixImgPixCount(inCount) {}
        }
    }
    Component {
        id: c_developerHubComponent
        QtObject {
            property int m_userStatus: 0
            property int m_connectStatus: 0
            property bool isReadingFile: false
            property real maxDist: 90
            property int aesaModeFlag: 0
            property int aesaMode: 0
            property bool isShowSonarScale: true
            property bool demodulation: false
            property string videoCodec: "h264"
            property bool isScreenProjection: false
            function sigMixImgPixCount(inCount) {}
        }
    }
    Component {
        id: c_windowComponent
        QtObject {
            property bool isSettingsOpen: true
            property real width: 1024
            property real mainContentWidth: 1024 * 0.64
            function f_setSettingsOpen(inOpen) { isSettingsOpen = inOpen }
        }
    }
    Component {
        id: c_settingComponent
        Setting { height: 700 }
    }

    TestCase {
        name: "Language"
        when: windowShown

        function cleanup() {
            _mLanguageSet.setLanguage("zh_CN")
            c_timeDisplay.zone = 1
        }

        // A language switch gives a combo new (retranslated) entries; the
        // entry shown must stay the one chosen, in either direction.
        function test_comboKeepsItsChoiceAcrossASwitch_data() {
            return [
                { tag: "demodulation full screen, English to Chinese", combo: "combo_demodulation",
                  index: 1, from: "en_US", to: "zh_CN", before: "Full Screen", after: "全屏" },
                { tag: "demodulation full screen, Chinese to English", combo: "combo_demodulation",
                  index: 1, from: "zh_CN", to: "en_US", before: "全屏", after: "Full Screen" },
                { tag: "demodulation sector, English to Chinese", combo: "combo_demodulation",
                  index: 0, from: "en_US", to: "zh_CN", before: "Sector", after: "扇形" },
                { tag: "video codec mp4v, Chinese to English", combo: "combo_videoCodec",
                  index: 1, from: "zh_CN", to: "en_US", before: "MPEG-4 (mp4v)", after: "MPEG-4 (mp4v)" },
                { tag: "time zone UTC+8, English to Chinese", combo: "combo_timeZone",
                  index: 2, from: "en_US", to: "zh_CN", before: "UTC+8", after: "UTC+8" },
                { tag: "time zone of the PC, Chinese to English", combo: "combo_timeZone",
                  index: 0, from: "zh_CN", to: "en_US", before: "本机时区", after: "PC Time Zone" }
            ]
        }
        function test_comboKeepsItsChoiceAcrossASwitch(data) {
            _mLanguageSet.setLanguage(data.from)
            var panel = createTemporaryObject(c_settingComponent, c_root, {
                m_rootWindow: createTemporaryObject(c_windowComponent, c_root),
                m_hub: createTemporaryObject(c_developerHubComponent, c_root),
                m_languageSet: _mLanguageSet
            })
            waitForRendering(panel)
            var combo = findChild(panel.m_showSetting, data.combo)
            verify(combo)
            if (combo.currentIndex !== data.index) {
                combo.currentIndex = data.index
                combo.activated(data.index)
            }
            compare(combo.displayText, data.before)
            _mLanguageSet.setLanguage(data.to)
            compare(combo.currentIndex, data.index)
            compare(combo.displayText, data.after)
            _mLanguageSet.setLanguage(data.from)
            compare(combo.currentIndex, data.index)
            compare(combo.displayText, data.before)
        }

        function test_languageRowSwitchesLive_data() {
            return [
                { tag: "English", index: 1, code: "en_US",
                  labels: [" Sensor Calibration", " Version Information", " Firmware Upgrade", "Range(m):",
                           "Filter Parameter:", "Language:"], title: " Settings", range: "Range(m):" },
                { tag: "Chinese", index: 0, code: "zh_CN",
                  labels: [" 压力校准", " 版本信息", " 升级程序", "作用距离(m)：", "滤波参数：", "语言："],
                  title: " 设置", range: "作用距离(m)：" }
            ]
        }
        function test_languageRowSwitchesLive(data) {
            var panel = createTemporaryObject(c_settingComponent, c_root, {
                m_rootWindow: createTemporaryObject(c_windowComponent, c_root),
                m_hub: createTemporaryObject(c_hubComponent, c_root),
                m_languageSet: _mLanguageSet
            })
            waitForRendering(panel)
            var combo = findChild(panel.m_standardUserSetting, "combo_language")
            verify(combo)
            _mLanguageSet.setLanguage(data.index === 0 ? "en_US" : "zh_CN")
            combo.currentIndex = data.index
            combo.activated(data.index)
            compare(_mLanguageSet.getCurrentLanguage(), data.code)
            compare(panel.m_standardUserSetting.f_rowLabels(), data.labels)
            // The texts on screen change at once, without rebuilding the panel.
            compare(findChild(panel, "settingTitle").text, data.title)
            compare(findChild(panel.m_standardUserSetting, "label_range").text, data.range)
            compare(combo.currentIndex, data.index)
            // Switched elsewhere (the other list, or the next start): the row follows.
            _mLanguageSet.setLanguage(data.index === 0 ? "en_US" : "zh_CN")
            compare(combo.currentIndex, 1 - data.index)
        }
    }
}
