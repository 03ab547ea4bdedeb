import QtQuick
import QtTest
import "../../qmlsource/FunctionBtnContent/PanelLogic.js" as PanelLogic

// The settings panel's rules that need no window.
TestCase {
    name: "PanelLogic"

    function test_rowsForLevel_data() {
        var defs = [{ key: "all" }, { key: "dev", levels: "D" }, { key: "both", levels: "DS" }]
        return [
            { tag: "developer", defs: defs, level: 0, keys: ["all", "dev", "both"] },
            { tag: "special user", defs: defs, level: 1, keys: ["all", "both"] },
            { tag: "standard user", defs: defs, level: 2, keys: ["all"] }
        ]
    }
    function test_rowsForLevel(data) {
        compare(PanelLogic.f_rowsForLevel(data.defs, data.level).map(function (r) { return r.key }),
                data.keys)
    }

    function test_insertIndexAfter_data() {
        return [
            { tag: "Chinese anchor", labels: ["a", "作用距离(m)：", "b"], index: 2 },
            { tag: "English anchor", labels: ["Range(m):", "b"], index: 1 },
            { tag: "no anchor: top", labels: ["a", "b"], index: 0 },
            { tag: "empty list", labels: [], index: 0 }
        ]
    }
    function test_insertIndexAfter(data) {
        compare(PanelLogic.f_insertIndexAfter(data.labels, ["作用距离(m)：", "Range(m):"]), data.index)
    }

    function test_dataSource_data() {
        return [
            { tag: "developer Beam", level: 0, packType: 0, index: 0 },
            { tag: "developer PNG", level: 0, packType: 3, index: 3 },
            { tag: "special Beam", level: 1, packType: 0, index: 0 },
            { tag: "special PNG", level: 1, packType: 3, index: 2 },
            { tag: "special JPG", level: 1, packType: 4, index: 3 }
        ]
    }
    function test_dataSource(data) {
        var names = PanelLogic.f_dataSourceNames(data.level)
        compare(PanelLogic.f_dataSourceIndex(data.packType, data.level), data.index)
        if (data.packType !== 1)
            compare(PanelLogic.f_dataSourceCode(names[data.index]), data.packType)
    }

    function test_clampPhase_data() {
        return [
            { tag: "inside", v: "5", out: 5 }, { tag: "above", v: "13", out: 12 },
            { tag: "below", v: "-20", out: -12 }, { tag: "edge", v: "-12", out: -12 },
            { tag: "not a number", v: "x", out: 0 }
        ]
    }
    function test_clampPhase(data) {
        compare(PanelLogic.f_clampPhase(data.v), data.out)
    }

    function test_upgradePercent_data() {
        return [
            { tag: "start", step: 0, percent: 0 }, { tag: "half", step: 325, percent: 50 },
            { tag: "almost", step: 649, percent: 99 }, { tag: "done", step: 650, percent: 100 }
        ]
    }
    function test_upgradePercent(data) {
        compare(PanelLogic.f_upgradePercent(data.step), data.percent)
    }
}
