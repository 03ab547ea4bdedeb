import QtQuick

// Brightness: sent to the sonar while connected; during playback an offset
// the picture takes locally. A standard user moves it only a little around
// the sonar's base brightness.
SliderRow {
    id: c_brightness
    property var m_hub: null
    property var m_cmd: null
    property var m_iniInfo: null
    readonly property int m_userStatus: m_hub ? Number(m_hub.m_userStatus) : 2
    readonly property int m_hubBrightness: m_hub ? Number(m_hub.brightness) : 0
    property bool m_playback: false
    readonly property alias m_holdOff: c_holdOff

    m_icon: "../image/icon-light.png"
    m_toolTip: qsTr("亮度")
    from: 0
    to: 60
    stepSize: 1
    m_valueText: m_playback ? String(m_hubBrightness + value) : String(m_hubBrightness)

    function f_setBrightnessSliderValue(inBrightness) {
        if (m_playback || c_holdOff.running)
            return
        value = inBrightness
    }
    function f_normalRange(inBase) {
        if (m_userStatus === 2 && inBase !== 0) {
            from = inBase - 2
            to = inBase + 2
        } else {
            from = 0
            to = 60
        }
    }
    function f_updateBrightnessBase(inBase) {
        if (c_holdOff.running)
            return
        f_normalRange(Number(inBase))
        value = m_hubBrightness
    }
    function f_startReadFileSetting() {
        m_playback = true
        var span = m_userStatus === 2 ? 2 : 10
        from = -span
        to = span
        value = 0
    }
    function f_stopReadFileSetting() {
        m_playback = false
        f_normalRange(m_hub ? Number(m_hub.brightnessBase) : 0)
        value = m_hubBrightness
    }
    function f_change(inValue) {
        var v = Math.round(inValue)
        value = v
        if (m_playback) {
            m_hub.sigBrightnessOffset(v)
            return
        }
        m_cmd.luminSetting(String(v))
        if (m_userStatus !== 0 && m_iniInfo)
            m_iniInfo.brightness = v
        c_holdOff.restart()
    }

    onSigMoved: (inValue) => f_change(inValue)
    onSigDown: {
        if (value > from)
            f_change(value - 1)
    }
    onSigUp: {
        if (value < to)
            f_change(value + 1)
    }

    HoldOff {
        id: c_holdOff
        m_workCycle: c_brightness.m_hub ? Number(c_brightness.m_hub.workCycle) : 0
        onTriggered: {
            if (!c_brightness.pressed && !c_brightness.m_playback)
                c_brightness.value = c_brightness.m_hubBrightness
        }
    }
    Connections {
        target: c_brightness.m_hub
        ignoreUnknownSignals: true
        function onBrightnessChanged() { c_brightness.f_setBrightnessSliderValue(c_brightness.m_hubBrightness) }
        function onBrightnessBaseChanged() { c_brightness.f_updateBrightnessBase(c_brightness.m_hub.brightnessBase) }
        function onConnectStatusChanged() {
            if (Number(c_brightness.m_hub.m_connectStatus) === 2)
                c_brightness.f_updateBrightnessBase(c_brightness.m_hub.brightnessBase)
        }
        function onIsReadingFileChanged() {
            if (c_brightness.m_hub.isReadingFile)
                c_brightness.f_startReadFileSetting()
            else
                c_brightness.f_stopReadFileSetting()
        }
    }
    Component.onCompleted: value = m_hubBrightness
}
