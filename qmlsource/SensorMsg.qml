import QtQuick

// Sensor box: depth, or the DOA read-outs while DOA data is shown.
InfoBoxStyle {
    id: c_sensor
    property var m_hub: null
    property real m_windowWidth: 1024
    readonly property bool m_isDoaData: m_hub ? m_hub.isDoaData : false

    m_pixelSize: m_windowWidth >= 1024 ? 18 : m_windowWidth * 0.0175

    component Line: Text {
        color: "#ffff00"
        font.pixelSize: c_sensor.m_pixelSize
    }

    Line {
        visible: !c_sensor.m_isDoaData
        text: qsTr("深度：") + (c_sensor.m_hub ? (c_sensor.m_hub.press / 100).toFixed(2) : "0.00")
    }
    // The DOA lines stay untranslated.
    Line {
        visible: c_sensor.m_isDoaData
        text: "doa最大频率：" + (c_sensor.m_hub ? (c_sensor.m_hub.doaFreq / 1000).toFixed(1) : "0.0") + "k"
    }
    Line {
        visible: c_sensor.m_isDoaData
        text: "doa频率峰均比：" + (c_sensor.m_hub ? c_sensor.m_hub.doaFregValue.toFixed(1) : "0.0")
    }
    Line {
        visible: c_sensor.m_isDoaData
        text: "doa角度：" + (c_sensor.m_hub ? c_sensor.m_hub.doa.toFixed(1) : "0.0") + "°"
    }
    Line {
        visible: c_sensor.m_isDoaData
        text: "doa角度峰均比：" + (c_sensor.m_hub ? c_sensor.m_hub.doaValue.toFixed(1) : "0.0")
    }
}
