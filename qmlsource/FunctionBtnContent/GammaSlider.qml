import QtQuick
import "../PublicFunction.js" as PublicFunction

// Gamma: sent to the sonar while connected; during playback an offset the
// picture takes locally.
SliderRow {
    id: c_gamma
    property var m_hub: null
    property var m_cmd: null
    property var m_iniInfo: null
    readonly property int m_userStatus: m_hub ? Number(m_hub.m_userStatus) : 2
    readonly property real m_hubGamma: m_hub ? Number(m_hub.gamma) : 0
    property bool m_playback: false
    readonly property alias m_holdOff: c_holdOff

    m_icon: "../image/contrast.png"
    m_toolTip: qsTr("对比度")
    from: 0.5
    to: 1.5
    stepSize: 0.01
    m_valueText: m_playback ? PublicFunction.f_fixed(m_hubGamma + value, 2) : PublicFunction.f_fixed(m_hubGamma, 2)

    function f_updateGammaSliderValue(inGamma) {
        if (pressed || c_holdOff.running || m_playback)
            return
        value = inGamma
    }
    function f_startReadFile() {
        m_playback = true
        from = -0.5
        to = 0.5
        value = 0
    }
    function f_stopReadFile() {
        m_playback = false
        from = 0.5
        to = 1.5
        value = m_hubGamma
    }
    function f_change(inValue) {
        var v = Math.max(from, Math.min(to, Math.round(inValue * 100) / 100))
        value = v
        if (m_playback) {
            m_hub.sigGammaOffset(PublicFunction.f_fixed(v, 2))
            return
        }
        c_holdOff.restart()
        var text = PublicFunction.f_fixed(v, 2)
        m_cmd.gammaSetting(text)
        if (m_userStatus !== 0 && m_iniInfo)
            m_iniInfo.gamma = Number(text)
    }

    onSigMoved: (inValue) => f_change(inValue)
    onSigDown: f_change(value - 0.01)
    onSigUp: f_change(value + 0.01)

    HoldOff {
        id: c_holdOff
        m_workCycle: c_gamma.m_hub ? Number(c_gamma.m_hub.workCycle) : 0
        onTriggered: {
            if (!c_gamma.pressed && !c_gamma.m_playback)
                c_gamma.value = c_gamma.m_hubGamma
        }
    }
    Connections {
        target: c_gamma.m_hub
        ignoreUnknownSignals: true
        function onGammaChanged() { c_gamma.f_updateGammaSliderValue(c_gamma.m_hubGamma) }
        function onIsReadingFileChanged() {
            if (c_gamma.m_hub.isReadingFile)
                c_gamma.f_startReadFile()
            else
                c_gamma.f_stopReadFile()
        }
    }
    Component.onCompleted: value = m_hubGamma
}
