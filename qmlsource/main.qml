import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: root
    property alias g_rootWindow: root

    width: 1024
    height: 768
    visible: true
    color: "#001d41"
    title: devName
}
