import QtQuick

// A pie that fills clockwise from the top as a conversion advances.
Canvas {
    id: c_disc
    property real m_ratio: 0
    rotation: -90
    onM_ratioChanged: requestPaint()
    onPaint: {
        var ctx = getContext("2d")
        ctx.reset()
        var r = width * 0.3
        ctx.fillStyle = "#001d41"
        ctx.beginPath()
        ctx.moveTo(width / 2, height / 2)
        ctx.arc(width / 2, height / 2, r, 0, Math.max(0, Math.min(1, m_ratio)) * 2 * Math.PI, false)
        ctx.closePath()
        ctx.fill()
    }
}
