import QtQuick

// Grips on the four edges of a target item that resize it by dragging,
// never below 50 x 50.
Item {
    id: c_resize
    property Item m_target: parent
    property int m_grip: 5
    property real m_minWidth: 50
    property real m_minHeight: 50

    anchors.fill: m_target

    component Grip: MouseArea {
        property point m_pressPoint
        property rect m_startRect
        function begin(mouse) {
            m_pressPoint = mapToItem(null, mouse.x, mouse.y)
            m_startRect = Qt.rect(c_resize.m_target.x, c_resize.m_target.y,
                                  c_resize.m_target.width, c_resize.m_target.height)
        }
        function delta(mouse) {
            var p = mapToItem(null, mouse.x, mouse.y)
            return Qt.point(p.x - m_pressPoint.x, p.y - m_pressPoint.y)
        }
        onPressed: (mouse) => begin(mouse)
    }

    Grip {
        width: c_resize.m_grip
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        cursorShape: Qt.SizeHorCursor
        onPositionChanged: (mouse) => {
            var d = delta(mouse)
            var w = Math.max(c_resize.m_minWidth, m_startRect.width - d.x)
            c_resize.m_target.x = m_startRect.x + m_startRect.width - w
            c_resize.m_target.width = w
        }
    }
    Grip {
        width: c_resize.m_grip
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        cursorShape: Qt.SizeHorCursor
        onPositionChanged: (mouse) => {
            c_resize.m_target.width = Math.max(c_resize.m_minWidth, m_startRect.width + delta(mouse).x)
        }
    }
    Grip {
        height: c_resize.m_grip
        anchors { left: parent.left; right: parent.right; top: parent.top }
        cursorShape: Qt.SizeVerCursor
        onPositionChanged: (mouse) => {
            var d = delta(mouse)
            var h = Math.max(c_resize.m_minHeight, m_startRect.height - d.y)
            c_resize.m_target.y = m_startRect.y + m_startRect.height - h
            c_resize.m_target.height = h
        }
    }
    Grip {
        height: c_resize.m_grip
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        cursorShape: Qt.SizeVerCursor
        onPositionChanged: (mouse) => {
            c_resize.m_target.height = Math.max(c_resize.m_minHeight, m_startRect.height + delta(mouse).y)
        }
    }
}
