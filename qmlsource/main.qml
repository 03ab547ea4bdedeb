import QtQuick
import QtQuick.Controls
import "CppClass"

ApplicationWindow {
    id: root
    property alias g_rootWindow: root

    width: 1024
    height: 768
    visible: true
    color: "#001d41"
    title: devName

    Item {
        id: mainContent
        anchors.fill: parent

        CppShowImage {
            id: c_cppShowImage
            objectName: "c_cppShowImage"
        }

        CppOpenCVCreateVideo {
            id: c_CppOpenCVCreateVideo
        }

        CppUdpCommandSender {
            id: c_CppUdpCommandSender
        }
    }

    CppInformationCenter {
        id: c_cppInformationCenter
        objectName: "c_cppInformationCenter"
    }

    CppIniInfo {
        id: c_cppIniInfo
        objectName: "c_cppIniInfo"
    }

    CppScreenShot {
        id: c_cppScreenShot
    }

    CppCmdDialog {
        id: c_cppCmdDialog
        objectName: "c_cppCmdDialog"
    }
}
