import QtQuick
import QtTest
import "../../qmlsource/PublicFunction.js" as PublicFunction

TestCase {
    name: "PublicFunction"

    function test_bytesCount_data() {
        return [
            { tag: "empty", text: "", expected: 0 },
            { tag: "latin", text: "Sonar 1", expected: 7 },
            { tag: "latin-1 upper half", text: "°ÿ", expected: 2 },
            { tag: "chinese", text: "已连接", expected: 6 },
            { tag: "mixed", text: "帧号：12", expected: 8 },
            { tag: "just above latin-1", text: "\u0100", expected: 2 }
        ]
    }
    function test_bytesCount(data) {
        compare(PublicFunction.f_bytesCount(data.text), data.expected)
    }

    function test_fixed_data() {
        return [
            { tag: "trailing zero", num: 2.5, bits: 2, expected: "2.5" },
            { tag: "all zeros", num: 3, bits: 2, expected: "3" },
            { tag: "rounded", num: 1.005, bits: 1, expected: "1" },
            { tag: "kept digits", num: 12.345, bits: 2, expected: "12.35" },
            { tag: "no decimals", num: 120, bits: 0, expected: "120" },
            { tag: "integer zeros stay", num: 100.0, bits: 3, expected: "100" },
            { tag: "negative", num: -0.50, bits: 2, expected: "-0.5" },
            { tag: "zero", num: 0, bits: 2, expected: "0" }
        ]
    }
    function test_fixed(data) {
        compare(PublicFunction.f_fixed(data.num, data.bits), data.expected)
    }

    function test_panelRatio_data() {
        return [
            { tag: "small", width: 800, expected: 0.36 },
            { tag: "1024", width: 1024, expected: 0.36 },
            { tag: "1025", width: 1025, expected: 0.3 },
            { tag: "1440", width: 1440, expected: 0.3 },
            { tag: "1441", width: 1441, expected: 0.25 },
            { tag: "1600", width: 1600, expected: 0.25 },
            { tag: "1920", width: 1920, expected: 0.25 }
        ]
    }
    function test_panelRatio(data) {
        compare(PublicFunction.f_panelRatio(data.width), data.expected)
    }

    function test_mainContentWidth_data() {
        return [
            { tag: "closed", width: 1024, open: false, expected: 1024 },
            { tag: "open 1024", width: 1024, open: true, expected: 1024 * 0.64 },
            { tag: "open 1440", width: 1440, open: true, expected: 1440 * 0.7 },
            { tag: "open 1600", width: 1600, open: true, expected: 1200 }
        ]
    }
    function test_mainContentWidth(data) {
        fuzzyCompare(PublicFunction.f_mainContentWidth(data.width, data.open), data.expected, 1e-9)
    }

    function test_attitudeWarning_data() {
        return [
            { tag: "level", pitch: 0, roll: 0, expected: false },
            { tag: "pitch 30", pitch: 30, roll: 0, expected: false },
            { tag: "pitch 31", pitch: 31, roll: 0, expected: true },
            { tag: "pitch -31", pitch: -31, roll: 0, expected: true },
            { tag: "roll 30", pitch: 0, roll: 30, expected: false },
            { tag: "roll 100", pitch: 0, roll: 100, expected: true },
            { tag: "roll -100", pitch: 0, roll: -100, expected: true },
            { tag: "roll 150", pitch: 0, roll: 150, expected: false },
            { tag: "roll 160 upside down", pitch: 0, roll: 160, expected: false },
            { tag: "roll 160 pitched", pitch: 40, roll: 160, expected: true }
        ]
    }
    function test_attitudeWarning(data) {
        compare(PublicFunction.f_attitudeWarning(data.pitch, data.roll), data.expected)
    }

    function test_versionText() {
        compare(PublicFunction.f_versionText("Developer", "V5.6", "20260618"),
                "Developer V5.6 20260618")
    }

    function test_withDbSuffix_data() {
        return [
            { tag: "plain", name: "file:///tmp/a", expected: "file:///tmp/a.DB" },
            { tag: "upper", name: "file:///tmp/a.DB", expected: "file:///tmp/a.DB" },
            { tag: "lower", name: "file:///tmp/a.db", expected: "file:///tmp/a.db" },
            { tag: "other suffix", name: "file:///tmp/a.dbx", expected: "file:///tmp/a.dbx.DB" }
        ]
    }
    function test_withDbSuffix(data) {
        compare(PublicFunction.f_withDbSuffix(data.name), data.expected)
    }

    function test_typedSavePath_data() {
        return [
            { tag: "chosen in the folder", selected: "file:///home/u/Documents/Vantorviewer/dive1.DB",
              expected: "file:///home/u/Documents/Vantorviewer/dive1.DB" },
            { tag: "typed absolute path", selected: "file:///home/u/Documents/Vantorviewer//media/usb/dive1",
              expected: "file:///media/usb/dive1" },
            { tag: "typed absolute, no scheme", selected: "/home/u/Documents/Vantorviewer//media/usb/dive1",
              expected: "/media/usb/dive1" },
            { tag: "typed Windows path", selected: "file:///C:/Users/u/Documents/Vantorviewer/D:/rec/dive1",
              expected: "file:///D:/rec/dive1" },
            { tag: "Windows folder, plain name", selected: "file:///C:/Users/u/Documents/dive1.DB",
              expected: "file:///C:/Users/u/Documents/dive1.DB" },
            { tag: "relative name with a folder", selected: "file:///home/u/Documents/sub/dive1",
              expected: "file:///home/u/Documents/sub/dive1" }
        ]
    }
    function test_typedSavePath(data) {
        compare(PublicFunction.f_typedSavePath(data.selected), data.expected)
    }

    function test_dbNameFilters_data() {
        return [
            { tag: "chinese label", label: "DB文件 (*.DB)", expected: "DB文件 (*.DB *.db)" },
            { tag: "translated label", label: "DB file (*.DB)", expected: "DB file (*.DB *.db)" },
            { tag: "already both", label: "DB (*.DB *.db)", expected: "DB (*.DB *.db)" },
            { tag: "no pattern", label: "DB", expected: "DB" }
        ]
    }
    function test_dbNameFilters(data) {
        compare(PublicFunction.f_dbNameFilters(data.label), [data.expected])
    }
}
