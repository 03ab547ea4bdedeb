import QtQuick
import "../OverlayMath.js" as OverlayMath

// The obstacle targets as square marks in the fan, placed from the apex.
// One outlined rectangle per target rather than a painted canvas: a new
// target list moves a few small items instead of repainting the whole area.
Item {
    id: c_marks

    property var m_hub: null
    property var m_targets: []
    // Raised by f_update so that every mark places itself again.
    property int m_revision: 0

    z: 1

    function f_updateAvoidCollisionMsgs(inMsgs) {
        var parsed = OverlayMath.f_parseTargets(inMsgs)
        for (var i = 0; i < parsed.malformed; ++i)
            console.log("避碰目标信息有误，不足3 个")
        m_targets = parsed.targets
    }
    function f_update() {
        ++m_revision
    }

    Connections {
        target: c_marks.m_hub
        function onMirrorHorChanged() { c_marks.f_update() }
        function onSigUpdateAvoidCollisionMsgs(inMsgs) { c_marks.f_updateAvoidCollisionMsgs(inMsgs) }
    }

    Repeater {
        model: c_marks.m_targets.length
        Rectangle {
            required property int index
            readonly property var m_centre: {
                c_marks.m_revision
                if (!c_marks.m_hub || index >= c_marks.m_targets.length)
                    return { x: 0, y: 0 }
                return OverlayMath.f_targetMarkCentre(c_marks.m_targets[index],
                                                      c_marks.m_hub.screenActualRatio,
                                                      c_marks.m_hub.isMirrorHor)
            }
            // The outline of a 2-pixel stroke centred on the mark's square.
            width: 0.01 * c_marks.width + 2
            height: 0.01 * c_marks.height + 2
            x: (c_marks.m_hub ? c_marks.m_hub.sonarInScreenOriginX : 0) + m_centre.x - width / 2
            y: (c_marks.m_hub ? c_marks.m_hub.sonarInScreenOriginY : 0) + m_centre.y - height / 2
            visible: c_marks.m_hub !== null
            color: "transparent"
            border.color: "#f0f8ff"
            border.width: 2
        }
    }
}
