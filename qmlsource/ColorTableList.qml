import QtQuick

// Drop-down list of the seven colour tables, each button a gradient preview of its table.
Item {
    id: c_list
    property bool m_open: false
    property int m_selected: 1
    signal sigSelected(int inTable)

    // Gradient stops per table: [position, red, green, blue], channels 0..255.
    readonly property var m_stops: [
        [[0, 0, 0, 0], [0.167, 42, 42, 42], [0.333, 85, 85, 85], [0.5, 127, 127, 127],
         [0.667, 170, 170, 170], [0.833, 212, 212, 212], [1, 255, 255, 255]],
        [[0, 0, 0, 0], [127 / 255, 242, 154, 0], [159 / 255, 255, 240, 198], [1, 255, 255, 255]],
        [[0, 1, 1, 1], [80 / 255, 207, 29, 17], [160 / 255, 206, 173, 26], [1, 253, 234, 25]],
        [[0, 1, 7, 0], [80 / 255, 84, 122, 0], [160 / 255, 205, 222, 45], [1, 255, 255, 255]],
        [[0, 0, 5, 19], [80 / 255, 0, 122, 190], [160 / 255, 45, 221, 243], [1, 255, 255, 255]],
        [[0, 0, 0, 0], [110 / 255, 4, 138, 255], [190 / 255, 255, 255, 0], [1, 255, 255, 255]],
        [[0, 0, 16, 48], [17 / 255, 0, 33, 65], [48 / 255, 15, 48, 80], [209 / 255, 176, 209, 80],
         [241 / 255, 240, 241, 48], [254 / 255, 253, 254, 48], [1, 255, 0, 0]]
    ]

    visible: false
    opacity: 0
    scale: 0.8
    transformOrigin: Item.TopLeft

    onM_openChanged: {
        if (m_open) {
            c_closeAnimation.stop()
            visible = true
            c_openAnimation.start()
        } else {
            c_openAnimation.stop()
            c_closeAnimation.start()
        }
    }

    ParallelAnimation {
        id: c_openAnimation
        NumberAnimation { target: c_list; property: "scale"; to: 1; duration: 150; easing.type: Easing.OutBack }
        NumberAnimation { target: c_list; property: "opacity"; to: 1; duration: 150 }
    }
    SequentialAnimation {
        id: c_closeAnimation
        ParallelAnimation {
            NumberAnimation { target: c_list; property: "scale"; to: 0.8; duration: 150; easing.type: Easing.InBack }
            NumberAnimation { target: c_list; property: "opacity"; to: 0; duration: 150; easing.type: Easing.InCubic }
        }
        PropertyAction { target: c_list; property: "visible"; value: false }
    }

    Component {
        id: c_stopComponent
        GradientStop {}
    }

    Column {
        anchors.fill: parent
        Repeater {
            model: c_list.m_stops.length
            delegate: Item {
                id: c_entry
                required property int index
                width: c_list.width
                height: c_list.height / 7
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: 2
                    radius: 6
                    border.color: c_list.m_selected === c_entry.index ? "#fcff00" : "#8fceeb"
                    border.width: c_list.m_selected === c_entry.index ? 2 : 0
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        Component.onCompleted: {
                            var made = []
                            var table = c_list.m_stops[c_entry.index]
                            for (var i = 0; i < table.length; ++i) {
                                var s = table[i]
                                made.push(c_stopComponent.createObject(this, {
                                    "position": s[0],
                                    "color": Qt.rgba(s[1] / 255, s[2] / 255, s[3] / 255, 1)
                                }))
                            }
                            stops = made
                        }
                    }
                    scale: c_entryArea.pressed ? 0.95 : 1
                    MouseArea {
                        id: c_entryArea
                        anchors.fill: parent
                        onClicked: c_list.sigSelected(c_entry.index)
                    }
                }
            }
        }
    }
}
