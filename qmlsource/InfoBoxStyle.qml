import QtQuick

// Faint rounded box for the read-outs over the image; the lines are its children.
Rectangle {
    id: c_box
    default property alias m_lines: c_column.data
    property real m_pixelSize: 18
    property real m_padding: 8
    // Extra room on a side that hangs over the window edge.
    property real m_leftPadding: m_padding
    property real m_rightPadding: m_padding

    width: c_column.implicitWidth + m_leftPadding + m_rightPadding
    height: c_column.implicitHeight + 2 * m_padding
    radius: 10
    color: Qt.rgba(1, 1, 1, 0.1)

    Column {
        id: c_column
        x: c_box.m_leftPadding
        y: c_box.m_padding
        spacing: 2
    }
}
