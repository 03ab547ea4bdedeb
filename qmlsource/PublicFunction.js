.pragma library

// Scene helpers that hold no state, kept here so that they can be tested
// without a window.

// Display width of a text in Latin character widths: a CJK character is
// drawn about twice as wide as a Latin one.
function f_bytesCount(str) {
    var text = String(str);
    var count = 0;
    for (var i = 0; i < text.length; ++i)
        count += text.charCodeAt(i) <= 0xff ? 1 : 2;
    return count;
}

// The number with inSaveBits decimals, without trailing zeros or a bare dot.
function f_fixed(inNum, inSaveBits) {
    var text = Number(inNum).toFixed(inSaveBits);
    if (text.indexOf(".") < 0)
        return text;
    text = text.replace(/0+$/, "");
    return text.replace(/\.$/, "");
}

// Share of the window width that the settings side panel takes.
function f_panelRatio(windowWidth) {
    if (windowWidth <= 1024)
        return 0.36;
    if (windowWidth <= 1440)
        return 0.3;
    return 0.25;
}

// Width of the content area beside the side panel.
function f_mainContentWidth(windowWidth, isSettingsOpen) {
    return isSettingsOpen ? windowWidth * (1 - f_panelRatio(windowWidth)) : windowWidth;
}

// The attitude is beyond what the head is meant to work at: tilted more than
// 30 degrees, or rolled past 30 degrees without being simply upside down.
function f_attitudeWarning(pitch, roll) {
    var absPitch = Math.abs(pitch);
    var absRoll = Math.abs(roll);
    return absPitch > 30 || (absRoll > 30 && absRoll < 150);
}

// The footer's version text: the level's name (as the caller translates it),
// the version and the build date.
function f_versionText(levelName, versionNum, buildTime) {
    return levelName + " " + versionNum + " " + buildTime;
}

// Adds a line to a list model, dropping the oldest first when it is full.
function f_appendLimited(model, entry, maxCount) {
    while (model.count >= maxCount)
        model.remove(0);
    model.append(entry);
}

// ".DB" appended unless the name already ends in it (any case).
// The file a save dialog chose. A full path typed into the dialog's name
// field comes back appended to the dialog's folder ("…/Vantorviewer//media/
// usb/dive1", or "…/Vantorviewer/D:/rec/dive1" on Windows): the typed path is
// meant, as typed. Anything else passes unchanged.
function f_typedSavePath(selected) {
    var text = String(selected);
    var prefix = "";
    var match = /^file:\/\//i.exec(text);
    if (match) {
        prefix = match[0];
        text = text.slice(prefix.length);
    }
    var drive = /.\/([A-Za-z]:[\/\\].*)$/.exec(text);
    if (drive)
        return (prefix ? prefix + "/" : "") + drive[1];
    var slashes = text.lastIndexOf("//");
    if (slashes > 0)
        return prefix + text.slice(slashes + 1);
    return prefix + text;
}

function f_withDbSuffix(fileName) {
    var name = String(fileName);
    return /\.db$/i.test(name) ? name : name + ".DB";
}

// The record files' name filter, matching the suffix in either case: file
// names are case-sensitive on Linux, and records keep the case they were
// saved with. The label stays as given; the lower-case pattern joins it.
function f_dbNameFilters(label) {
    var text = String(label);
    var close = text.lastIndexOf(")");
    if (close < 0 || text.indexOf("*.db", 0) >= 0)
        return [text];
    return [text.slice(0, close) + " *.db" + text.slice(close)];
}
