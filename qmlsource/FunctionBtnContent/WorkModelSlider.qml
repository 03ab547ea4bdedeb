import QtQuick

// Work mode: one position per mode the sonar supports, with the centre
// frequency of the current mode.
SliderRow {
    id: c_workMode
    property var m_hub: null
    property var m_cmd: null
    property var m_supportWorkMode: []
    readonly property bool m_playback: m_hub ? m_hub.isReadingFile === true : false
    readonly property real m_frequency: m_hub ? Number(m_hub.frequency) : 0

    m_icon: "../image/Fc.png"
    m_toolTip: qsTr("模式")
    m_hasTriangles: false
    // The right half shows the centre frequency instead of a value.
    m_valueBoxWidth: width / 2
    m_valueText: m_playback ? "" : f_frequencyText(m_frequency)
    from: 0
    to: m_playback ? 1 : Math.max(0, (m_hub ? Number(m_hub.workModeNum) : 0) - 1)
    stepSize: 1
    // Shown in every mode the head offers, the DOA mode too: it is the way
    // back from there.
    visible: to > 0

    Binding on value {
        when: !c_workMode.pressed
        value: c_workMode.f_indexOfMode(c_workMode.m_hub ? Number(c_workMode.m_hub.workMode) : 0)
        restoreMode: Binding.RestoreNone
    }

    // The slider's position of a mode: its place in the supported list
    // (modes need not be consecutive), or the mode itself when not listed.
    function f_indexOfMode(inMode) {
        var index = m_supportWorkMode.indexOf(String(inMode))
        return index >= 0 ? index : inMode
    }

    function f_setSupportWorkMode(inList) {
        m_supportWorkMode = inList
    }
    function f_frequencyText(inFrequency) {
        if (inFrequency > 1000000)
            return (inFrequency / 1000000) + " M"
        return (inFrequency / 1000) + " K"
    }
    function f_change(inIndex) {
        var mode = Number(m_hub.workMode)
        if (inIndex < m_supportWorkMode.length)
            mode = Number(m_supportWorkMode[inIndex])
        else
            console.log("警告设置的模式超过声呐拥有的模式，设置失败", m_supportWorkMode.length)
        m_cmd.switchWorkMode(mode)
        m_hub.f_updateMaxRange(mode)
        m_hub.fUpdateFrequency(mode)
    }

    onSigMoved: (inValue) => f_change(Math.round(inValue))

    Connections {
        target: c_workMode.m_hub
        ignoreUnknownSignals: true
        function onSupportWorkModelChanged() { c_workMode.f_setSupportWorkMode(c_workMode.m_hub.supportWorkModel) }
        function onWorkModeChanged() { c_workMode.m_hub.fUpdateFrequency(c_workMode.m_hub.workMode) }
    }
    Component.onCompleted: {
        if (m_hub)
            m_supportWorkMode = m_hub.supportWorkModel
    }
}
