import QtQuick
import QtTest
import "../../qmlsource"

TestCase {
    name: "MainWindowFooter"
    when: windowShown
    // Shown, so that the warning tip is visible and takes clicks.
    visible: true
    width: 1024
    height: 200

    Component {
        id: c_footerComponent
        MainWindowFooter {
            width: 1024
            m_versionNum: "V5.6"
            m_buildTime: "20260618"
        }
    }

    function test_tipsKeepTheLatestFifty() {
        var footer = createTemporaryObject(c_footerComponent, this)
        verify(footer)
        var model = footer.m_tipsListView.model
        for (var i = 1; i <= 50; ++i)
            footer.f_addTipsText("tip " + i)
        compare(model.count, 50)
        compare(model.get(0).m_text, "tip 1")

        footer.f_addTipsText("tip 51")
        compare(model.count, 50)
        compare(model.get(0).m_text, "tip 2")
        compare(model.get(49).m_text, "tip 51")

        for (i = 52; i <= 120; ++i)
            footer.f_addTipsText("tip " + i)
        compare(model.count, 50)
        compare(model.get(0).m_text, "tip 71")
        compare(model.get(49).m_text, "tip 120")
    }

    // A failure stays over the tips in red until it is clicked, whatever
    // tips follow it; two unread failures are read one after the other.
    function test_warningStaysUntilRead() {
        var footer = createTemporaryObject(c_footerComponent, this)
        var tip = findChild(footer, "c_warningTip")
        verify(tip)
        verify(!tip.visible)
        footer.f_addWarningText("无法开始录制：/media/usb/dive1.DB（No such file or directory）")
        for (var i = 0; i < 60; ++i)
            footer.f_addTipsText("tip " + i)
        verify(tip.visible)
        compare(footer.m_warningText, "无法开始录制：/media/usb/dive1.DB（No such file or directory）")
        footer.f_addWarningText("second")
        compare(footer.m_warningText,
                "无法开始录制：/media/usb/dive1.DB（No such file or directory）  (+1)")
        mouseClick(tip)
        compare(footer.m_warningText, "second")
        verify(tip.visible)
        mouseClick(tip)
        verify(!tip.visible)
        // In the list the failure keeps its red mark.
        var model = footer.m_tipsListView.model
        compare(model.get(model.count - 1).m_text, "second")
        verify(model.get(model.count - 1).m_warning)
        verify(!model.get(model.count - 2).m_warning)
    }

    function test_tipsListGrowsWhenExpanded() {
        var footer = createTemporaryObject(c_footerComponent, this)
        var list = footer.m_tipsListView
        compare(list.height, 28)
        footer.tipsExpanded = true
        tryCompare(list, "height", 140, 1000)
        footer.tipsExpanded = false
        tryCompare(list, "height", 28, 1000)
    }

    // The level is named as on the command line, in the interface language,
    // whether or not a recording runs.
    function test_versionTextNamesTheLevel_data() {
        return [
            { tag: "developer", level: 0, saving: false, language: "zh_CN", expected: "开发者 V5.6 20260618" },
            { tag: "developer recording", level: 0, saving: true, language: "zh_CN", expected: "开发者 V5.6 20260618" },
            { tag: "special user", level: 1, saving: false, language: "zh_CN", expected: "特殊用户 V5.6 20260618" },
            { tag: "standard user", level: 2, saving: true, language: "zh_CN", expected: "标准用户 V5.6 20260618" },
            { tag: "developer, English", level: 0, saving: true, language: "en_US", expected: "Developer V5.6 20260618" },
            { tag: "special user, English", level: 1, saving: false, language: "en_US", expected: "Special V5.6 20260618" },
            { tag: "standard user, English", level: 2, saving: false, language: "en_US", expected: "Standard V5.6 20260618" }
        ]
    }
    function test_versionTextNamesTheLevel(data) {
        _mLanguageSet.setLanguage(data.language)
        var footer = createTemporaryObject(c_footerComponent, this)
        footer.m_userStatus = data.level
        footer.m_isSavingFile = data.saving
        var text = footer.m_versionText
        _mLanguageSet.setLanguage("zh_CN")
        compare(text, data.expected)
    }

    function test_fileState_data() {
        return [
            { tag: "idle", saving: false, reading: false, expected: "" },
            { tag: "saving", saving: true, reading: false, expected: "保存中" },
            { tag: "reading", saving: false, reading: true, expected: "回放中" },
            { tag: "both", saving: true, reading: true, expected: "保存回放中" }
        ]
    }
    function test_fileState(data) {
        var footer = createTemporaryObject(c_footerComponent, this)
        footer.m_isSavingFile = data.saving
        footer.m_isReadingFile = data.reading
        compare(footer.m_fileStateText, data.expected)
    }
}
