import QtQuick
import QtQuick.Controls

// Status box: the head, its address, the frame number and time of the picture,
// and a line on the link while it loses data; its tool tip holds the link's figures.
InfoBoxStyle {
    id: c_status
    property var m_hub: null
    property real m_windowWidth: 1024

    readonly property bool m_isReadingFile: m_hub ? m_hub.isReadingFile : false
    readonly property string m_linkHealthLine: m_hub ? m_hub.linkHealthLine : ""
    readonly property string m_linkHealthTable: m_hub ? m_hub.linkHealthTable : ""
    // A bool of its own: the table changes twice a second, and every write to
    // the tool tip's visible would start its delay again.
    readonly property bool m_hasLinkHealthTable: m_linkHealthTable !== ""
    readonly property bool m_showMaxChannel: m_hub ? Number(m_hub.m_userStatus) === 0
                                                  && m_hub.packType === 1 && m_hub.sumDemodulation
                                                : false

    m_pixelSize: m_windowWidth >= 1024 ? 18 : m_windowWidth * 0.0175

    component Line: Text {
        color: "#ffff00"
        font.pixelSize: c_status.m_pixelSize
    }

    Line {
        text: c_status.m_hub ? c_status.m_hub.deviceName : ""
    }
    Line {
        visible: !c_status.m_isReadingFile
        text: c_status.m_hub ? c_status.m_hub.dstIp : ""
    }
    // Before the first frame (and after a playback) there is no number or time to show.
    readonly property bool m_hasFrame: m_hub ? m_hub.hasFrame === true : false
    readonly property string m_lossText: m_hub ? m_hub.lossText : ""
    readonly property string m_recordingBadge: m_hub ? m_hub.recordingBadge : ""
    // Under ten minutes of free space left at the recording's rate.
    readonly property bool m_recordingSpaceLow: m_hub ? m_hub.recordingSpaceLow === true : false

    Line {
        objectName: "c_frameLine"
        text: qsTr("帧号：") + (c_status.m_hasFrame ? c_status.m_hub.statusFrameSerialNum : "—")
    }
    // The frame's time in the zone chosen in the display settings, the zone
    // named; its tool tip says which zone that is.
    readonly property var m_timeDisplay: typeof c_timeDisplay !== "undefined" ? c_timeDisplay : null
    readonly property int m_timeZone: m_timeDisplay ? m_timeDisplay.zone : 0
    Line {
        objectName: "c_timeLine"
        text: !c_status.m_hasFrame ? "—"
            : c_status.m_timeDisplay
              ? c_status.m_timeDisplay.f_text(c_status.m_hub.statusUtcTime, c_status.m_timeZone)
              : c_status.m_hub.fGetBeiJingTimeFromUTC(c_status.m_hub.statusUtcTime)
        readonly property string m_zoneText: c_status.m_timeDisplay && c_status.m_hasFrame
            ? c_status.m_timeDisplay.f_zoneDescription(c_status.m_hub.statusUtcTime, c_status.m_timeZone)
            : ""
        HoverHandler {
            id: c_timeHover
        }
        ToolTip.visible: c_timeHover.hovered && m_zoneText !== ""
        ToolTip.delay: 500
        ToolTip.text: m_zoneText
    }
    // The head stopped sending while started, or its command link closed.
    Line {
        objectName: "c_lossLine"
        visible: text !== ""
        color: "#ff6060"
        font.bold: true
        text: c_status.m_lossText
    }
    Line {
        visible: c_status.m_showMaxChannel
        text: qsTr("最大值通道：") + (c_status.m_hub ? c_status.m_hub.sumPointValue : 0)
    }
    Line {
        objectName: "c_linkHealthLine"
        visible: text !== ""
        text: c_status.m_linkHealthLine
    }

    // While recording: elapsed time, size of the recording, current file,
    // free space and the time it lasts; amber when that time runs short.
    Line {
        objectName: "c_recordingBadge"
        visible: text !== ""
        color: c_status.m_recordingSpaceLow ? "#ffb000" : "#ff6060"
        text: c_status.m_recordingBadge
    }

    // Where the sonar is, once a navigation source was given or the head
    // sent a fix: position, heading with its source, speed over ground and
    // the age of the fix. A stale position is drawn amber and says so.
    readonly property var m_nav: typeof c_navControl !== "undefined" ? c_navControl : null
    readonly property bool m_navActive: m_nav ? m_nav.active === true : false
    Line {
        objectName: "c_navPositionLine"
        visible: c_status.m_navActive
        color: c_status.m_nav && c_status.m_nav.positionFreshness === 1 ? "#ffff00" : "#ffb000"
        text: c_status.m_nav ? c_status.m_nav.positionText : ""
    }
    Line {
        objectName: "c_navHeadingLine"
        visible: c_status.m_navActive
        text: c_status.m_nav ? c_status.m_nav.headingText : ""
    }
    Line {
        objectName: "c_navSpeedLine"
        visible: c_status.m_navActive
        text: c_status.m_nav ? c_status.m_nav.speedText : ""
    }
    Line {
        objectName: "c_navAgeLine"
        visible: c_status.m_navActive
        text: c_status.m_nav ? c_status.m_nav.ageText : ""
    }
    Line {
        objectName: "c_navQualityLine"
        visible: c_status.m_navActive
        text: c_status.m_nav ? c_status.m_nav.qualityText : ""
    }

    HoverHandler {
        id: c_hover
    }
    ToolTip {
        objectName: "c_linkHealthToolTip"
        visible: c_hover.hovered && c_status.m_hasLinkHealthTable
        delay: 500
        text: c_status.m_linkHealthTable
    }
}
