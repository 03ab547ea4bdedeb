import QtQuick
import QtQuick.Controls
import "PanelLogic.js" as PanelLogic

// The frame of one settings list: builds its row model for the user level at
// creation, keeps the transmit-mode row in step with the hub's flag, and
// applies the enabling rule. The document that uses it gives the rows
// (m_rowDefs) and, by key, their texts (f_label, f_options, f_buttonText,
// f_icon), shown values (f_value, f_initial) and actions (f_action); typed
// values are checked by the command layer's rules (f_inputProblem).
Item {
    id: c_list
    property var m_hub: null
    property var m_cmd: null
    property var m_iniInfo: null
    property var m_languageSet: null
    property var m_panel: null
    property int m_userStatus: 2

    property real m_rowHeight: 36
    property int m_fontSize: 18
    property var m_rowDefs: []
    // The transmit-mode row: taken out at creation, put back after the first
    // row whose label holds one of the anchors while the hub's flag is set.
    property string m_aesaKey: ""
    property var m_aesaAnchors: []
    // Device rows follow the connection; these keys are always enabled.
    property bool m_deviceRows: true
    property var m_alwaysEnabled: []

    readonly property bool m_isConnected: m_hub ? Number(m_hub.m_connectStatus) === 2 : false
    readonly property bool m_isReadingFile: m_hub ? m_hub.isReadingFile === true : false
    readonly property bool m_rowsEnabled: PanelLogic.f_deviceRowsEnabled(m_isConnected, m_isReadingFile)
    readonly property alias m_model: c_model

    function f_rowEnabled(key) {
        if (!m_deviceRows || m_alwaysEnabled.indexOf(key) >= 0)
            return true
        return m_rowsEnabled
    }
    function f_initial(key) { return undefined }
    // Why a text cannot be sent as the setting `key`, or "": the command
    // layer's rule, so that the panel refuses exactly what it would refuse.
    // Reading the rules' revision asks again when the limits change (the
    // largest range follows the work mode) while a text is being typed.
    function f_inputProblem(key, text) {
        if (!m_cmd || !m_cmd.settingProblem)
            return ""
        void m_cmd.settingRulesRevision
        return m_cmd.settingProblem(key, String(text))
    }
    function f_rowKeys() {
        var keys = []
        for (var i = 0; i < c_model.count; ++i)
            keys.push(c_model.get(i).key)
        return keys
    }
    function f_rowLabels() {
        var labels = []
        for (var i = 0; i < c_model.count; ++i)
            labels.push(c_list.f_label(c_model.get(i).key))
        return labels
    }
    function f_indexOfKey(key) {
        for (var i = 0; i < c_model.count; ++i) {
            if (c_model.get(i).key === key)
                return i
        }
        return -1
    }
    function f_rowDef(key) {
        for (var i = 0; i < m_rowDefs.length; ++i) {
            if (m_rowDefs[i].key === key)
                return m_rowDefs[i]
        }
        return null
    }
    // Scrolls the row into view (delegates exist only while visible).
    function f_showRow(key) {
        var index = f_indexOfKey(key)
        if (index >= 0)
            c_view.positionViewAtIndex(index, ListView.Contain)
    }
    function f_updateAesaRow() {
        if (m_aesaKey === "" || !m_hub)
            return
        var present = f_indexOfKey(m_aesaKey)
        if (Number(m_hub.aesaModeFlag) === 0) {
            if (present >= 0)
                c_model.remove(present)
            return
        }
        if (present >= 0)
            return
        var def = f_rowDef(m_aesaKey)
        if (!def)
            return
        c_model.insert(PanelLogic.f_insertIndexAfter(f_rowLabels(), m_aesaAnchors),
                       { key: def.key, kind: def.kind, chars: def.chars || 10 })
    }

    ListModel { id: c_model }

    ListView {
        id: c_view
        objectName: "rows"
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.topMargin: 10
        anchors.rightMargin: 10
        spacing: 10
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: c_model
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        delegate: PanelRow {
            width: c_view.width - 4
            m_list: c_list
            m_key: model.key
            m_kind: model.kind
            m_chars: model.chars
        }
    }

    Component.onCompleted: {
        var rows = PanelLogic.f_rowsForLevel(m_rowDefs, m_userStatus)
        for (var i = 0; i < rows.length; ++i) {
            if (rows[i].key === m_aesaKey)
                continue
            c_model.append({ key: rows[i].key, kind: rows[i].kind, chars: rows[i].chars || 10 })
        }
        f_updateAesaRow()
    }

    Connections {
        target: c_list.m_hub
        ignoreUnknownSignals: true
        function onAesaModeFlagChanged() { c_list.f_updateAesaRow() }
    }
}
