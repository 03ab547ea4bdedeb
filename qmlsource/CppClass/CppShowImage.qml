import QtQuick
import ShowImage.module 1.0
import InformationCenter.module 1.0

// The sonar picture, drawn by the processing pipeline at device resolution;
// its display parameters follow the state hub.
ShowImage {
    required property InformationCenter informationCenter
    property real m_margin: 0.08

    z: 0
    width: parent.width
    height: parent.height
    packType: informationCenter.packType
    isMirrorHor: informationCenter.isMirrorHor
    isMirrorVec: informationCenter.isMirrorVec
    maxDist: informationCenter.maxDist
    horAngle: informationCenter.horAngleReso
    arcCount: informationCenter.arcCount
    chord: informationCenter.chordCount
}
