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

    CppCmdDialog {
        id: c_cppCmdDialog
        objectName: "c_cppCmdDialog"
    }
}
