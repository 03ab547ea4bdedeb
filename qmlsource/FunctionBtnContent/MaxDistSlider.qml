import QtQuick
import "../PublicFunction.js" as PublicFunction
import "RangeScale.js" as RangeScale

// Range: the slider moves over the range scale; its top always stands for
// the sonar's maximum range.
SliderRow {
    id: c_range
    property var m_hub: null
    property var m_cmd: null
    property var m_iniInfo: null
    readonly property int m_userStatus: m_hub ? Number(m_hub.m_userStatus) : 2
    readonly property real m_hubMaxDist: m_hub ? Number(m_hub.maxDist) : 0
    readonly property bool m_playback: m_hub ? m_hub.isReadingFile === true : false
    readonly property alias m_holdOff: c_holdOff

    m_icon: "../image/icon-MaxDist.png"
    m_toolTip: qsTr("距离")
    from: 0
    to: RangeScale.f_indexOfDistance(150)
    stepSize: 1
    m_valueText: PublicFunction.f_fixed(m_hubMaxDist, 2)

    function f_updateMaxDist(inDist) {
        if (!c_holdOff.running || m_playback)
            value = RangeScale.f_indexOfDistance(inDist)
    }
    function f_updateMaxRange(inRange) {
        to = RangeScale.f_indexOfDistance(inRange)
        value = RangeScale.f_indexOfDistance(m_hubMaxDist)
    }
    function f_distance(inIndex) {
        return RangeScale.f_distanceOfIndex(inIndex, to, m_hub ? Number(m_hub.maxRange) : 150)
    }
    function f_change(inIndex) {
        var index = Math.max(0, Math.min(to, Math.round(inIndex)))
        value = index
        c_holdOff.restart()
        var distance = f_distance(index)
        m_cmd.maxSetting(String(distance))
        if (m_userStatus !== 0 && m_iniInfo)
            m_iniInfo.curDist = distance
    }

    onSigMoved: (inValue) => f_change(inValue)
    onSigDown: f_change(value - 1)
    onSigUp: f_change(value + 1)

    HoldOff {
        id: c_holdOff
        m_workCycle: c_range.m_hub ? Number(c_range.m_hub.workCycle) : 0
        onTriggered: {
            if (!c_range.pressed)
                c_range.value = RangeScale.f_indexOfDistance(c_range.m_hubMaxDist)
        }
    }
    Connections {
        target: c_range.m_hub
        ignoreUnknownSignals: true
        function onMaxDistChanged() { c_range.f_updateMaxDist(c_range.m_hubMaxDist) }
        // A played file's frames may carry another range; the limit stays 300 until the playback ends.
        function onMaxRangeChanged() {
            if (!c_range.m_playback)
                c_range.f_updateMaxRange(c_range.m_hub.maxRange)
        }
        // The sonar is not told: a record may hold ranges beyond this sonar's.
        function onIsReadingFileChanged() {
            c_range.f_updateMaxRange(c_range.m_hub.isReadingFile ? 300 : c_range.m_hub.maxRange)
        }
    }
    Component.onCompleted: value = RangeScale.f_indexOfDistance(m_hubMaxDist)
}
