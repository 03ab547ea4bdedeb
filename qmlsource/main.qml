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
            informationCenter: c_cppInformationCenter

            // Only the main window's item reports where the sonar lies on screen.
            onSonarOriginXChanged: c_cppInformationCenter.sonarInScreenOriginX = sonarOriginX
            onSonarOriginYChanged: c_cppInformationCenter.sonarInScreenOriginY = sonarOriginY
            onScreenActualRatioChanged: c_cppInformationCenter.screenActualRatio = screenActualRatio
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
        // The pipeline draws the picture for the image item's size.
        showImageWidth: c_cppShowImage.width
        showImageHeight: c_cppShowImage.height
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
