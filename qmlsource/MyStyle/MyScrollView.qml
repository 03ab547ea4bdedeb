import QtQuick
import QtQuick.Controls

// Vertical scroll area with a slim bar and no horizontal scrolling.
ScrollView {
    id: c_view
    clip: true
    contentWidth: availableWidth
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
    ScrollBar.vertical: ScrollBar {
        parent: c_view
        x: c_view.width - width
        y: c_view.topPadding
        height: c_view.availableHeight
        policy: ScrollBar.AsNeeded
        contentItem: Rectangle {
            implicitWidth: 6
            radius: 3
            color: "#8fa4bb"
            opacity: 0.8
        }
    }
}
