import QtQuick
import QtQuick.Dialogs
import Qt.labs.settings

// Display settings for the developer and special-user levels: projection,
// overlays, frame mixing, conversions of records and the language.
PanelList {
    id: c_show
    m_deviceRows: false
    m_rowDefs: [
        { key: "projection", kind: "switch" },
        { key: "webView", kind: "switch", levels: "D" },
        { key: "avoidCollision", kind: "switch" },
        { key: "posture", kind: "switch", levels: "D" },
        { key: "chart", kind: "switch", levels: "D" },
        { key: "grid", kind: "switch" },
        { key: "filter", kind: "selector" },
        { key: "toMp4", kind: "file" },
        { key: "toEvd", kind: "file" },
        { key: "videoCodec", kind: "combo" },
        { key: "demodulation", kind: "combo", levels: "D" },
        { key: "timeZone", kind: "combo" },
        { key: "positionFormat", kind: "combo" },
        { key: "orientation", kind: "combo" },
        { key: "navSources", kind: "input", chars: 200 },
        { key: "navPosition", kind: "combo" },
        { key: "navHeading", kind: "combo" },
        { key: "navAttitude", kind: "combo" },
        { key: "mounting", kind: "tvg" },
        { key: "headingOffset", kind: "input", chars: 7 },
        { key: "language", kind: "combo" }
    ]

    // The attitude gauges of the main window follow this switch.
    property bool m_posture: false
    property bool m_projection: false
    // The live view for browsers (developer level); absent in scene tests.
    property var m_viewSharing: typeof c_viewSharing !== "undefined" ? c_viewSharing : null
    // The zone times are shown in; absent in some scene tests.
    property var m_timeDisplay: typeof c_timeDisplay !== "undefined" ? c_timeDisplay : null
    // Position and heading: the status box's format, the source per
    // quantity and the mounting offsets; absent in some scene tests.
    property var m_nav: typeof c_navControl !== "undefined" ? c_navControl : null
    // The sources read, as one editable line; absent in some scene tests.
    property var m_navSources: typeof c_navSources !== "undefined" ? c_navSources : null
    // Head-up or north-up (DisplayOrientation), and whether a live heading
    // lets north-up take effect (NavPlacement); absent in some scene tests.
    property var m_orientation: typeof c_displayOrientation !== "undefined" ? c_displayOrientation : null
    property var m_placement: typeof c_navPlacement !== "undefined" ? c_navPlacement : null
    readonly property bool m_northUpWaiting: m_orientation !== null && m_orientation.northUp === true
        && !(m_placement !== null && m_placement.placed === true)
    // The quantities of the source rows, in NavControl's order.
    readonly property var m_navQuantities: ["navPosition", "navHeading", "navAttitude"]
    function f_navState(quantity) {
        return m_nav && m_nav.stateTexts.length > quantity ? m_nav.stateTexts[quantity] : qsTr("无")
    }
    // Counted up after each switch: a start that failed leaves the service's
    // state unchanged, and the switch, flipped by the click, must be told.
    property int m_webViewRevision: 0
    property bool m_avoidCollision: false
    property bool m_chart: false
    // Conversion progress, -1 while none runs.
    property real m_mp4Progress: -1
    property real m_evdProgress: -1
    property string m_pendingConversion: ""
    // Choosing the entry already shown changes nothing.
    property int m_demodulationIndex: 1
    // The codec words the hub takes, in the order of the combo's entries.
    readonly property var m_videoCodecs: ["h264", "mp4v"]

    function f_label(key) {
        switch (key) {
        case "projection": return qsTr("投屏：")
        case "webView": return qsTr("网页观看：")
        case "avoidCollision": return qsTr("避碰显示：")
        case "posture": return qsTr("姿态显示：")
        case "chart": return qsTr("折线：")
        case "grid": return qsTr("网格：")
        case "filter": return qsTr("滤波参数：")
        case "toMp4": return qsTr("DB 转 mp4：")
        case "toEvd": return qsTr("DB 转 evd：")
        case "videoCodec": return qsTr("视频编码：")
        case "demodulation": return qsTr("解调数据显示方式：")
        case "timeZone": return qsTr("时间显示：")
        case "language": return qsTr("语言：")
        case "positionFormat": return qsTr("位置格式：")
        case "navSources": return qsTr("导航源：")
        case "orientation":
            return m_northUpWaiting ? qsTr("画面方向（北向朝上待实时航向）：") : qsTr("画面方向：")
        case "navPosition": return qsTr("位置（%1）：").arg(f_navState(0))
        case "navHeading": return qsTr("航向（%1）：").arg(f_navState(1))
        case "navAttitude": return qsTr("姿态（%1）：").arg(f_navState(2))
        case "mounting": return qsTr("偏移 前/右/下(m)：")
        case "headingOffset": return qsTr("艏向偏移(°)：")
        }
        return ""
    }
    // The mounting offsets have their own rules; the rest are the command layer's.
    function f_inputProblem(key, text) {
        if (key === "navSources")
            return m_navSources ? m_navSources.problem(String(text)) : ""
        if (key === "mounting" || key === "headingOffset") {
            if (!m_nav)
                return ""
            return m_nav.offsetProblem(key === "mounting" ? "forward" : key, String(text))
        }
        if (!m_cmd || !m_cmd.settingProblem)
            return ""
        void m_cmd.settingRulesRevision
        return m_cmd.settingProblem(key, String(text))
    }
    function f_options(key) {
        switch (key) {
        case "demodulation": return [qsTr("扇形"), qsTr("全屏")]
        // In the order of the zone numbers: the PC's zone, UTC, UTC+8.
        case "timeZone": return [qsTr("本机时区"), "UTC", "UTC+8"]
        // In the order of m_videoCodecs.
        case "videoCodec": return [qsTr("H.264（网页可播放）"), "MPEG-4 (mp4v)"]
        case "language": return ["简体中文", "English"]
        case "positionFormat": return [qsTr("度分"), qsTr("度")]
        // In the order of DisplayOrientation's numbers.
        case "orientation": return [qsTr("艏向朝上"), qsTr("北向朝上")]
        case "navPosition":
        case "navHeading":
        case "navAttitude":
            // In the order of NavControl's source entries.
            return [qsTr("自动"), qsTr("声纳"), "NMEA", "MAVLink", qsTr("无")]
        }
        return []
    }
    function f_buttonText(key) { return qsTr("选择文件") }
    function f_icon(key) { return "" }
    function f_initial(key) { return key === "demodulation" ? 1 : undefined }
    function f_busy(key) {
        return (key === "toEvd" && m_evdProgress >= 0) || (key === "toMp4" && m_mp4Progress >= 0)
    }
    function f_value(key) {
        switch (key) {
        case "projection": return m_projection
        case "webView":
            return m_webViewRevision >= 0 && m_viewSharing ? m_viewSharing.serving === true : false
        case "avoidCollision": return m_avoidCollision
        case "posture": return m_posture
        case "chart": return m_chart
        case "grid": return m_hub ? m_hub.isShowSonarScale === true : true
        case "toMp4": return m_mp4Progress < 0 ? undefined : m_mp4Progress
        case "toEvd": return m_evdProgress < 0 ? undefined : m_evdProgress
        case "language": return m_panel ? m_panel.f_languageIndex(m_panel.m_languageRevision) : 0
        case "demodulation": return m_demodulationIndex
        case "timeZone": return m_timeDisplay ? m_timeDisplay.zone : 0
        case "videoCodec": return m_hub ? Math.max(0, m_videoCodecs.indexOf(m_hub.videoCodec)) : 0
        case "positionFormat": return m_nav ? m_nav.positionFormat : 0
        case "orientation": return m_orientation ? m_orientation.orientation : 0
        case "navPosition":
        case "navHeading":
        case "navAttitude":
            return m_nav ? m_nav.source(m_navQuantities.indexOf(key)) : 0
        case "mounting": return m_nav ? m_nav.mounting : ["0", "0", "0"]
        case "headingOffset": return m_nav ? m_nav.headingOffset : "0"
        case "navSources": return m_navSources ? m_navSources.text : ""
        }
        return undefined
    }
    function f_action(key, a, b, c) {
        switch (key) {
        case "projection":
            m_projection = a
            if (m_hub.isScreenProjection)
                m_hub.sigStopScreenProjection()
            else
                m_hub.sigStartScreenProjection()
            break
        case "webView":
            if (m_viewSharing)
                m_viewSharing.setServing(a)
            m_webViewRevision += 1
            break
        case "avoidCollision":
            m_avoidCollision = a
            m_hub.isAvoidCollision = !m_hub.isAvoidCollision
            break
        case "posture": m_posture = a; break
        case "chart":
            m_chart = a
            m_hub.isDemodulatingChart = !m_hub.isDemodulatingChart
            break
        case "grid":
            m_hub.isShowSonarScale = !m_hub.isShowSonarScale
            c_displaySettings.isShowSonarScale = m_hub.isShowSonarScale
            break
        case "filter": m_hub.sigMixImgPixCount(Number(a)); break
        case "toMp4":
        case "toEvd":
            m_pendingConversion = key
            c_fileDialog.open()
            break
        case "demodulation":
            if (a === m_demodulationIndex)
                break
            m_demodulationIndex = a
            m_hub.demodulation = !m_hub.demodulation
            if (m_panel && m_panel.m_showImage)
                m_panel.m_showImage.isDemodulation = !m_panel.m_showImage.isDemodulation
            break
        case "language": m_panel.f_chooseLanguage(a, b); break
        case "timeZone": if (m_timeDisplay) m_timeDisplay.zone = a; break
        case "videoCodec":
            m_hub.videoCodec = m_videoCodecs[a]
            c_displaySettings.videoCodec = m_hub.videoCodec
            break
        case "positionFormat": if (m_nav) m_nav.positionFormat = a; break
        case "orientation": if (m_orientation) m_orientation.orientation = a; break
        case "navPosition":
        case "navHeading":
        case "navAttitude":
            if (m_nav) m_nav.setSource(m_navQuantities.indexOf(key), a)
            break
        case "mounting": if (m_nav) m_nav.setMounting(a, b, c); break
        case "headingOffset": if (m_nav) m_nav.setHeadingOffset(a); break
        case "navSources": if (m_navSources) m_navSources.apply(a); break
        }
    }

    Settings {
        id: c_displaySettings
        category: "Display"
        property bool isShowSonarScale: true
        property string videoCodec: "h264"
    }

    FileDialog {
        id: c_fileDialog
        // Recordings have a folder of their own (see README).
        Component.onCompleted: if (typeof recordingsFolder !== "undefined") currentFolder = recordingsFolder
        title: qsTr("选择文件")
        acceptLabel: qsTr("打开")
        rejectLabel: qsTr("取消")
        fileMode: FileDialog.OpenFiles
        // Linux names are case-sensitive: take both spellings of the suffix.
        nameFilters: [qsTr("DB文件 (*.DB)").replace("*.DB", "*.DB *.db")]
        onAccepted: {
            var urls = []
            for (var i = 0; i < selectedFiles.length; ++i)
                urls.push(String(selectedFiles[i]))
            if (c_show.m_pendingConversion === "toMp4") {
                c_show.m_hub.sigDBToMP4(urls)
                console.log("DB转mp4")
                c_show.m_mp4Progress = 0
            } else {
                c_show.m_evdProgress = 0
                c_show.m_hub.sigDBToEvd(urls)
                console.log("DB转evd")
            }
        }
    }

    Component.onCompleted: {
        if (!m_hub)
            return
        m_hub.isShowSonarScale = c_displaySettings.isShowSonarScale
        // The hub refuses a stored word it does not know and keeps H.264.
        m_hub.videoCodec = c_displaySettings.videoCodec
    }

    Connections {
        target: c_show.m_hub
        ignoreUnknownSignals: true
        function onSigNoScreen() { c_show.m_projection = false }
        // An unplugged screen ends the projection: the switch shows it, and
        // the next toggle starts a projection again.
        function onIsScreenProjectionChanged() {
            c_show.m_projection = c_show.m_hub.isScreenProjection === true
        }
        // A finished export reports exactly 1; one that ends early says so
        // with its own signal, which also frees the row's button. The tips of
        // the start and the end (with the files written) come from the export.
        function onSigDBToMP4ChangedRatio(inRatio) {
            c_show.m_mp4Progress = inRatio >= 1 ? -1 : inRatio
        }
        function onSigDBToMP4Failed(inMsg) {
            c_show.m_mp4Progress = -1
            c_show.m_hub.sigTipsCMD(inMsg)
        }
        function onSigEvdTransformProcess(inProcess) {
            c_show.m_evdProgress = inProcess >= 1 ? -1 : inProcess
        }
        function onSigEvdTransformFailed(inMsg) {
            c_show.m_evdProgress = -1
            c_show.m_hub.sigTipsCMD(inMsg)
        }
    }
}
