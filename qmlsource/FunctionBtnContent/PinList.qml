import QtQuick
import QtQuick.Controls

// The list of pins under the pin button: number, place in the display's
// position format, the time dropped (the one time rule, TimeDisplay), the
// text (edited in place) and a button that removes the pin.
Rectangle {
    id: c_list

    property var m_pins: typeof c_targetPins !== "undefined" ? c_targetPins : null
    property var m_placement: typeof c_navPlacement !== "undefined" ? c_navPlacement : null
    property var m_timeDisplay: typeof c_timeDisplay !== "undefined" ? c_timeDisplay : null
    property var m_navControl: typeof c_navControl !== "undefined" ? c_navControl : null
    readonly property int m_count: m_pins ? m_pins.count : 0

    // The format and zone are arguments so that the texts follow a change of either.
    function f_positionText(inLatitude, inLongitude, inFormat) {
        return m_placement ? m_placement.positionText(inLatitude, inLongitude) : ""
    }
    function f_timeText(inTimeMs, inZone) {
        return m_timeDisplay ? m_timeDisplay.f_text(inTimeMs, inZone) : ""
    }

    width: 690
    height: Math.min(c_column.implicitHeight + 16, 360)
    radius: 4
    color: Qt.rgba(0, 29 / 255, 65 / 255, 0.9)
    border.color: "#d9eaff"

    Column {
        id: c_column
        x: 8
        y: 8
        width: parent.width - 16
        spacing: 6
        Text {
            objectName: "pinListHint"
            width: parent.width
            wrapMode: Text.Wrap
            color: "white"
            font.pixelSize: 13
            text: c_list.m_count === 0
                  ? qsTr("点击扇面放置图钉，或将指针移到扇面上按 P")
                  : qsTr("图钉（点击扇面放置，或按 P）")
        }
        ListView {
            id: c_view
            objectName: "pinListView"
            width: parent.width
            height: Math.min(contentHeight, 300)
            clip: true
            spacing: 4
            model: c_list.m_pins
            ScrollBar.vertical: ScrollBar {}
            delegate: Row {
                id: c_row
                required property int index
                required property int number
                required property double latitude
                required property double longitude
                required property double timeMs
                required property string text
                spacing: 8
                Text {
                    width: 28
                    anchors.verticalCenter: parent.verticalCenter
                    color: "#ffb3ad"
                    font.pixelSize: 13
                    text: String(c_row.number)
                }
                Text {
                    objectName: "pinPosition"
                    width: 220
                    anchors.verticalCenter: parent.verticalCenter
                    color: "white"
                    font.pixelSize: 13
                    elide: Text.ElideRight
                    text: c_list.f_positionText(c_row.latitude, c_row.longitude,
                                                c_list.m_navControl ? c_list.m_navControl.positionFormat : 0)
                }
                Text {
                    objectName: "pinTime"
                    width: 190
                    anchors.verticalCenter: parent.verticalCenter
                    color: "white"
                    font.pixelSize: 13
                    elide: Text.ElideRight
                    text: c_list.f_timeText(c_row.timeMs, c_list.m_timeDisplay ? c_list.m_timeDisplay.zone : 0)
                }
                TextField {
                    objectName: "pinText"
                    width: 150
                    height: 28
                    font.pixelSize: 13
                    maximumLength: 200
                    placeholderText: qsTr("说明")
                    text: c_row.text
                    onEditingFinished: c_list.m_pins.setText(c_row.index, text)
                }
                Button {
                    objectName: "pinRemove"
                    height: 28
                    text: qsTr("删除")
                    onClicked: c_list.m_pins.remove(c_row.index)
                }
            }
        }
    }
}
