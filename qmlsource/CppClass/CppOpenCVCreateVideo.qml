import QtQuick
import OpenCVCreateVideo.module 1.0

OpenCVCreateVideo {
    Component.onDestruction: fReleaseVideoCtx()
}
