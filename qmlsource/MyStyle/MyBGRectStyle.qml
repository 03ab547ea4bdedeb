import QtQuick

// Background of the panels' groups.
Rectangle {
    property color bg_color: Qt.rgba(227 / 255, 233 / 255, 247 / 255, 1)
    property real bg_radius: 5
    color: bg_color
    radius: bg_radius
}
