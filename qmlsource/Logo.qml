import QtQuick

// The product logo at the top right of the image.
Image {
    source: "image/logopng.png"
    fillMode: Image.PreserveAspectFit
    smooth: true
    mipmap: true
}
