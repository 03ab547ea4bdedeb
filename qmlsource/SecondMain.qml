import QtQuick
import "CppClass"

// The projection window's scene: the sonar picture on the dark background
// of the main window, bound to the same state hub.
Rectangle {
    color: "#001d41"

    CppShowImage {
        objectName: "c_cppShowImage"
        anchors.fill: parent
        informationCenter: c_cppInformationCenter
    }
}
