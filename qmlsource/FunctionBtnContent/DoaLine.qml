import QtQuick
import "../OverlayMath.js" as OverlayMath

// The DOA guide line: follows the mouse over the waterfall and reads the
// frequency or angle under it from the scale; a click freezes or frees it.
Canvas {
    id: c_doaLine

    property var m_hub: null
    property real m_x: 5
    property real m_y: 50
    property bool m_frozen: false

    z: 1

    onPaint: {
        var ctx = getContext("2d")
        ctx.reset()
        ctx.strokeStyle = "white"
        ctx.fillStyle = "white"
        ctx.lineWidth = 2
        ctx.font = OverlayMath.f_canvasFont(16, true)
        ctx.beginPath()
        ctx.moveTo(m_x, 0)
        ctx.lineTo(m_x, height)
        ctx.stroke()
        if (!m_hub)
            return
        var text = OverlayMath.f_doaLineText(m_x, width, m_hub.doaMinFre, m_hub.doaMaxFre,
                                             m_hub.doaMinAngle, m_hub.doaMaxAngle)
        if (text === "")
            return
        var w = ctx.measureText(text).width
        var at = OverlayMath.f_labelPosition(m_x, m_y, w, width)
        // A dark ground keeps the label readable over a bright trace.
        ctx.fillStyle = "rgba(0, 29, 65, 0.8)"
        ctx.fillRect(at.x - 2, at.y - 15, w + 4, 20)
        ctx.fillStyle = "white"
        ctx.fillText(text, at.x, at.y)
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onClicked: c_doaLine.m_frozen = !c_doaLine.m_frozen
        onPositionChanged: (mouse) => {
            if (c_doaLine.m_frozen)
                return
            c_doaLine.m_x = mouse.x
            c_doaLine.m_y = mouse.y
            c_doaLine.requestPaint()
        }
    }
}
