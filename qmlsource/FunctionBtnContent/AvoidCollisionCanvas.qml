import QtQuick
import "../OverlayMath.js" as OverlayMath

// The obstacle targets as square marks in the fan, placed from the apex.
Canvas {
    id: c_marks

    property var m_hub: null
    property var m_targets: []

    z: 1

    function f_updateAvoidCollisionMsgs(inMsgs) {
        var parsed = OverlayMath.f_parseTargets(inMsgs)
        for (var i = 0; i < parsed.malformed; ++i)
            console.log("避碰目标信息有误，不足3 个")
        m_targets = parsed.targets
        requestPaint()
    }
    function f_update() {
        requestPaint()
    }

    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    Connections {
        target: c_marks.m_hub
        function onSonarInScreenOriginXChanged() { c_marks.requestPaint() }
        function onSonarInScreenOriginYChanged() { c_marks.requestPaint() }
        function onScreenActualRatioChanged() { c_marks.requestPaint() }
        function onMirrorHorChanged() { c_marks.f_update() }
        function onSigUpdateAvoidCollisionMsgs(inMsgs) { c_marks.f_updateAvoidCollisionMsgs(inMsgs) }
    }

    onPaint: {
        var ctx = getContext("2d")
        ctx.reset()
        if (!m_hub)
            return
        ctx.strokeStyle = "#f0f8ff"
        ctx.lineWidth = 2
        ctx.translate(m_hub.sonarInScreenOriginX, m_hub.sonarInScreenOriginY)
        var w = 0.01 * width
        var h = 0.01 * height
        for (var i = 0; i < m_targets.length; ++i) {
            var c = OverlayMath.f_targetMarkCentre(m_targets[i], m_hub.screenActualRatio, m_hub.isMirrorHor)
            ctx.strokeRect(c.x - w / 2, c.y - h / 2, w, h)
        }
    }
}
