.pragma library

// Rules of the settings panel that hold no state, kept apart from the
// documents so that they can be tested without a window.

// Levels as the hub numbers them.
var kDeveloper = 0
var kSpecialUser = 1
var kStandardUser = 2

// A row definition names the levels that get it: "" for every level that sees
// its list, "D" for the developer level only.
function f_rowsForLevel(rowDefs, userStatus) {
    var rows = []
    for (var i = 0; i < rowDefs.length; ++i) {
        var levels = rowDefs[i].levels || ""
        if (levels === "" || (levels.indexOf("D") >= 0 && userStatus === kDeveloper)
                || (levels.indexOf("S") >= 0 && userStatus === kSpecialUser))
            rows.push(rowDefs[i])
    }
    return rows
}

// Device rows act only on a connected sonar, and never while a file plays.
function f_deviceRowsEnabled(isConnected, isReadingFile) {
    return isConnected && !isReadingFile
}

// Where the transmit-mode row goes: right after the first row whose label
// contains one of the anchors, else at the top.
function f_insertIndexAfter(labels, anchors) {
    for (var i = 0; i < labels.length; ++i) {
        for (var j = 0; j < anchors.length; ++j) {
            if (String(labels[i]).indexOf(anchors[j]) >= 0)
                return i + 1
        }
    }
    return 0
}

// Upload data sources; the special-user level does not get "Demodulation".
var kDataSources = ["Beam", "Demodulation", "Uncompressed", "PNG", "JPG"]

function f_dataSourceNames(userStatus) {
    if (userStatus === kDeveloper)
        return kDataSources.slice()
    return kDataSources.filter(function (name) { return name !== "Demodulation" })
}

function f_dataSourceCode(name) {
    return kDataSources.indexOf(name)
}

function f_dataSourceIndex(packType, userStatus) {
    if (userStatus === kDeveloper)
        return packType
    return packType > 0 ? packType - 1 : packType
}

// The phase-controlled transmit value is kept within -12 ... 12.
function f_clampPhase(value) {
    var number = Number(value)
    if (isNaN(number))
        return 0
    return Math.max(-12, Math.min(12, number))
}

// Upgrade progress: 650 steps of 20 ms.
var kUpgradeSteps = 650

function f_upgradePercent(step) {
    return Math.floor(step / kUpgradeSteps * 100)
}
