import QtQuick
import "../OverlayMath.js" as OverlayMath

// Range, bearing and x/y of the point under the pointer while it is over the
// fan, without a click: a passive hover handler, so every control and the
// clicks on the image work as before. With a live position and heading it
// adds where the point lies in the world.
Item {
    id: c_readout

    property var m_hub: null
    property var m_image: null
    // The ranging tool shows its own read-out while it is on.
    property bool m_active: true
    readonly property var m_values: m_hub && c_hover.hovered
        ? OverlayMath.f_pointerReadout(c_hover.point.position.x, c_hover.point.position.y,
                                       m_hub.sonarInScreenOriginX, m_hub.sonarInScreenOriginY,
                                       m_hub.screenActualRatio,
                                       m_image ? m_image.isMirrorHor : false,
                                       m_image ? m_image.isMirrorVec : false,
                                       m_hub.maxDist,
                                       OverlayMath.f_aperture(m_hub.horAngleReso, m_hub.numPerRow))
        : null
    readonly property bool m_shown: m_active && m_values !== null && m_values.onFan
    // NavPlacement; null where the scene runs without one.
    property var m_placement: typeof c_navPlacement !== "undefined" ? c_navPlacement : null
    // The head's moves and turns place the same screen point elsewhere.
    readonly property var m_world: m_shown && m_placement && m_placement.placed
        && m_placement.heading >= 0
        ? m_placement.worldAt(Number(m_values.range), Number(m_values.bearing))
        : null

    HoverHandler {
        id: c_hover
    }

    Rectangle {
        id: c_box
        objectName: "pointerReadout"
        visible: c_readout.m_shown
        // Beside the pointer, kept inside the picture.
        x: Math.min(c_hover.point.position.x + 16, c_readout.width - width - 2)
        y: Math.min(c_hover.point.position.y + 16, c_readout.height - height - 2)
        width: c_column.implicitWidth + 12
        height: c_column.implicitHeight + 8
        radius: 4
        color: Qt.rgba(0, 29 / 255, 65 / 255, 0.75)
        Column {
            id: c_column
            x: 6
            y: 4
            Text {
                objectName: "pointerRangeBearing"
                text: c_readout.m_values
                      ? qsTr("距离 %1 m  方位 %2°").arg(c_readout.m_values.range).arg(c_readout.m_values.bearing)
                      : ""
                color: "white"
                font.pixelSize: 14
            }
            Text {
                objectName: "pointerXY"
                text: c_readout.m_values ? "x " + c_readout.m_values.x + " m  y " + c_readout.m_values.y + " m" : ""
                color: "white"
                font.pixelSize: 14
            }
            Text {
                objectName: "pointerPosition"
                visible: c_readout.m_world !== null && c_readout.m_world.text !== undefined
                text: visible ? c_readout.m_world.text : ""
                color: "white"
                font.pixelSize: 14
            }
        }
    }
}
