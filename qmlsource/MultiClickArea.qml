import QtQuick

// Counts left clicks that follow each other within 300 ms and then reports
// one or two of them; three or more report nothing. Clicks are passed on.
MouseArea {
    id: c_area
    property int m_clickCount: 0
    property int m_interval: 300
    signal sigSingleClick()
    signal sigDoubleClick()

    acceptedButtons: Qt.LeftButton
    propagateComposedEvents: true

    onClicked: (mouse) => {
        if (m_clickCount === 0)
            c_timer.start()
        ++m_clickCount
        mouse.accepted = false
    }

    Timer {
        id: c_timer
        interval: c_area.m_interval
        repeat: false
        onTriggered: {
            if (c_area.m_clickCount === 1)
                c_area.sigSingleClick()
            else if (c_area.m_clickCount === 2)
                c_area.sigDoubleClick()
            c_area.m_clickCount = 0
        }
    }
}
