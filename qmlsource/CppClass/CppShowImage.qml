import QtQuick
import ShowImage.module 1.0

// The sonar picture, drawn by the processing pipeline at device resolution.
ShowImage {
    property real m_margin: 0.08

    z: 0
    width: parent.width
    height: parent.height
}
