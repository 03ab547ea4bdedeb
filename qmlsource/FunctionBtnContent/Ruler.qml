import QtQuick
import "../OverlayMath.js" as OverlayMath

// The ranging tool: a first click sets the start, the line follows the mouse,
// a second click fixes the end, a third clears it. Beside the end point it
// shows the end's position relative to the apex, the length and the bearing,
// and, while the fan is placed in the world, the geodesic between the two
// ends with its true bearing.
Canvas {
    id: c_ruler

    property var m_hub: null
    property var m_image: null
    property int m_clickCount: 0
    property point m_start: Qt.point(0, 0)
    property point m_end: Qt.point(0, 0)
    property var m_lines: ["", ""]
    // NavPlacement; null where the scene runs without one.
    property var m_placement: typeof c_navPlacement !== "undefined" ? c_navPlacement : null
    // "" unless placed. Reading the heading re-places both ends whenever the
    // head moves or turns: the placement tells both with one signal.
    readonly property string m_geodesicLine: {
        if (m_clickCount === 0 || !m_hub || !m_placement || !m_placement.placed)
            return ""
        void m_placement.heading
        var geodesic = OverlayMath.f_rulerGeodesic(m_placement, m_start.x, m_start.y, m_end.x, m_end.y,
                                                   m_hub.sonarInScreenOriginX, m_hub.sonarInScreenOriginY,
                                                   m_hub.screenActualRatio,
                                                   m_image ? m_image.isMirrorHor : false,
                                                   m_image ? m_image.isMirrorVec : false)
        return geodesic ? qsTr("大地线 %1").arg(geodesic.text) : ""
    }

    // A finished measurement, as its texts read: it goes to the log as
    // well, for the record of a survey.
    signal sigMeasured(string inText)

    z: 2
    onVisibleChanged: f_clear()
    onSigMeasured: (inText) => console.log("测距：", inText)
    onM_geodesicLineChanged: requestPaint()

    function f_clear() {
        m_clickCount = 0
        requestPaint()
    }

    function f_updateTexts() {
        if (!m_hub)
            return
        var readout = OverlayMath.f_rulerReadout(m_start.x, m_start.y, m_end.x, m_end.y,
                                                 m_hub.sonarInScreenOriginX, m_hub.sonarInScreenOriginY,
                                                 m_hub.screenActualRatio,
                                                 m_image ? m_image.isMirrorHor : false,
                                                 m_image ? m_image.isMirrorVec : false,
                                                 m_hub.maxDist)
        m_lines = OverlayMath.f_rulerLines(readout)
    }

    onPaint: {
        var ctx = getContext("2d")
        ctx.reset()
        if (m_clickCount === 0)
            return
        ctx.strokeStyle = "white"
        ctx.fillStyle = "white"
        ctx.lineWidth = 2
        ctx.font = OverlayMath.f_canvasFont(20, false)
        ctx.beginPath()
        ctx.moveTo(m_start.x, m_start.y)
        ctx.lineTo(m_end.x, m_end.y)
        ctx.stroke()
        ctx.fillText(m_lines[0], m_end.x + 10, m_end.y)
        ctx.fillText(m_lines[1], m_end.x + 10, m_end.y + 20)
        if (m_geodesicLine !== "")
            ctx.fillText(m_geodesicLine, m_end.x + 10, m_end.y + 40)
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        onClicked: (mouse) => {
            if (c_ruler.m_clickCount === 0) {
                c_ruler.m_start = Qt.point(mouse.x, mouse.y)
                c_ruler.m_end = c_ruler.m_start
                c_ruler.m_clickCount = 1
            } else if (c_ruler.m_clickCount === 1) {
                c_ruler.m_end = Qt.point(mouse.x, mouse.y)
                c_ruler.m_clickCount = 2
            } else {
                c_ruler.f_clear()
                return
            }
            c_ruler.f_updateTexts()
            c_ruler.requestPaint()
            if (c_ruler.m_clickCount === 2)
                c_ruler.sigMeasured(c_ruler.m_lines[0] + c_ruler.m_lines[1]
                                    + (c_ruler.m_geodesicLine !== "" ? " " + c_ruler.m_geodesicLine : ""))
        }
        onPositionChanged: (mouse) => {
            if (c_ruler.m_clickCount !== 1)
                return
            c_ruler.m_end = Qt.point(mouse.x, mouse.y)
            c_ruler.f_updateTexts()
            c_ruler.requestPaint()
        }
    }
}
