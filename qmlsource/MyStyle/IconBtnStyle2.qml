import QtQuick

// The icon button with a faint round halo under the pointer, for icons that
// stand alone on the image rather than in the button row.
IconBtnStyle {
    id: c_btn2
    background: Rectangle {
        radius: width / 2
        color: "#ffffff"
        opacity: c_btn2.hovered ? 0.12 : 0
    }
}
