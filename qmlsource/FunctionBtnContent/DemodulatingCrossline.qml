import QtQuick
import "../OverlayMath.js" as OverlayMath

// The cross-line over the channel picture: reads the channel and the sample
// under the mouse; a click that freezes it chooses them for the chart.
Canvas {
    id: c_crossline

    property var m_hub: null
    property real m_x: 5
    property real m_y: 50
    property bool m_frozen: false

    z: 1

    function f_channel() {
        return m_hub ? OverlayMath.f_crosslineChannel(m_x, width, m_hub.numPerRow, m_hub.isMirrorHor) : 0
    }
    function f_row() {
        return m_hub ? OverlayMath.f_crosslineRow(m_y, height, m_hub.packNumPerFrame * m_hub.rowNumPerPack,
                                                  m_hub.isMirrorVec) : 0
    }

    onPaint: {
        var ctx = getContext("2d")
        ctx.reset()
        ctx.strokeStyle = "yellow"
        ctx.fillStyle = "yellow"
        ctx.lineWidth = 2
        ctx.font = OverlayMath.f_canvasFont(16, true)
        ctx.beginPath()
        ctx.moveTo(m_x, 0)
        ctx.lineTo(m_x, height)
        ctx.moveTo(0, m_y)
        ctx.lineTo(width, m_y)
        ctx.stroke()
        var text = "(" + f_channel() + "," + f_row() + ")"
        var w = ctx.measureText(text).width
        var at = OverlayMath.f_labelPosition(m_x, m_y, w, width)
        // A dark ground keeps the label readable over a bright trace.
        ctx.fillStyle = "rgba(0, 29, 65, 0.8)"
        ctx.fillRect(at.x - 2, at.y - 15, w + 4, 20)
        ctx.fillStyle = "yellow"
        ctx.fillText(text, at.x, at.y)
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onClicked: (mouse) => {
            c_crossline.m_frozen = !c_crossline.m_frozen
            if (!c_crossline.m_frozen)
                return
            // The selection is what the label shows where the click froze the cross.
            c_crossline.m_x = mouse.x
            c_crossline.m_y = mouse.y
            c_crossline.requestPaint()
            if (c_crossline.m_hub)
                c_crossline.m_hub.sigSelectDemodulatingChannel(c_crossline.f_channel(), c_crossline.f_row())
        }
        onPositionChanged: (mouse) => {
            if (c_crossline.m_frozen)
                return
            c_crossline.m_x = mouse.x
            c_crossline.m_y = mouse.y
            c_crossline.requestPaint()
        }
    }
}
