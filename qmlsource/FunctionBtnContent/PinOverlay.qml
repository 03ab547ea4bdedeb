import QtQuick
import "../OverlayMath.js" as OverlayMath

// The pins over the fan, each where its place in the world lies now: its
// range and bearing from the head (NavPlacement.placeOf) follow every move
// and turn, then the fan's own geometry puts them on the picture. Pins off
// the fan, or with no live position and heading, are not drawn. Pins are
// dropped at the pointed point with P, or by a click on the fan while
// m_dropping (the pin button is down).
Item {
    id: c_pins

    property var m_hub: null
    property var m_image: null
    // TargetPins and NavPlacement; null where the scene runs without them.
    property var m_pins: typeof c_targetPins !== "undefined" ? c_targetPins : null
    property var m_placement: typeof c_navPlacement !== "undefined" ? c_navPlacement : null
    // The pointer read-out: the key drops the pin at the point it reads.
    property var m_pointer: null
    property bool m_dropping: false

    readonly property real m_aperture: m_hub ? OverlayMath.f_aperture(m_hub.horAngleReso, m_hub.numPerRow) : 0

    function f_tip(inText) {
        if (m_hub)
            m_hub.sigTipsCMD(inText)
    }

    // Drops a pin at the fan's point `values` (f_pointerReadout's answer or
    // null off the picture); its number, or 0 with a tip saying why not.
    function f_drop(values) {
        if (!m_pins)
            return 0
        if (!m_placement || !m_placement.placed) {
            f_tip(qsTr("无实时位置和航向，未放置图钉"))
            return 0
        }
        if (!values || !values.onFan) {
            f_tip(qsTr("指针不在扇面上，未放置图钉"))
            return 0
        }
        var world = m_placement.worldAt(Number(values.range), Number(values.bearing))
        var number = world.latitude !== undefined ? m_pins.dropNow(world.latitude, world.longitude) : 0
        if (number > 0)
            f_tip(qsTr("已放置图钉 %1：%2").arg(number).arg(world.text))
        else
            f_tip(qsTr("无实时位置和航向，未放置图钉"))
        return number
    }

    function f_dropAt(inX, inY) {
        if (!m_hub)
            return 0
        return f_drop(OverlayMath.f_pointerReadout(inX, inY, m_hub.sonarInScreenOriginX,
                                                   m_hub.sonarInScreenOriginY, m_hub.screenActualRatio,
                                                   m_image ? m_image.isMirrorHor : false,
                                                   m_image ? m_image.isMirrorVec : false,
                                                   m_hub.maxDist, m_aperture))
    }

    function f_dropAtPointer() {
        return f_drop(m_pointer ? m_pointer.m_values : null)
    }

    TapHandler {
        enabled: c_pins.m_dropping
        onTapped: (eventPoint) => c_pins.f_dropAt(eventPoint.position.x, eventPoint.position.y)
    }

    Shortcut {
        sequence: "P"
        enabled: c_pins.visible && c_pins.m_pins !== null
        onActivated: c_pins.f_dropAtPointer()
    }

    Repeater {
        model: c_pins.m_pins
        delegate: Item {
            id: c_pin
            required property int number
            required property double latitude
            required property double longitude
            required property string text
            // Reading `placed` ties this to every move and turn of the head.
            readonly property var m_place: c_pins.m_placement && c_pins.m_placement.placed
                ? c_pins.m_placement.placeOf(latitude, longitude) : null
            readonly property var m_point: m_place && m_place.range !== undefined && c_pins.m_hub
                ? OverlayMath.f_screenPoint(m_place.range, m_place.bearing,
                                            c_pins.m_hub.sonarInScreenOriginX, c_pins.m_hub.sonarInScreenOriginY,
                                            c_pins.m_hub.screenActualRatio,
                                            c_pins.m_image ? c_pins.m_image.isMirrorHor : false,
                                            c_pins.m_image ? c_pins.m_image.isMirrorVec : false,
                                            c_pins.m_hub.maxDist, c_pins.m_aperture)
                : null
            objectName: "pinMark" + number
            visible: m_point !== null && m_point.onFan
            // The item's origin is the pinned point.
            x: m_point ? m_point.x : 0
            y: m_point ? m_point.y : 0

            Rectangle {
                x: -5
                y: -5
                width: 10
                height: 10
                radius: 5
                color: "#ff5a4f"
                border.color: "white"
                border.width: 2
            }
            Rectangle {
                x: 6
                y: -height - 4
                width: c_label.width + 8
                height: c_label.implicitHeight + 4
                radius: 3
                color: Qt.rgba(0, 29 / 255, 65 / 255, 0.75)
                Text {
                    id: c_label
                    objectName: "pinLabel" + c_pin.number
                    x: 4
                    y: 2
                    text: c_pin.text.length > 0 ? c_pin.number + " " + c_pin.text : String(c_pin.number)
                    color: "white"
                    font.pixelSize: 13
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, 160)
                }
            }
        }
    }
}
