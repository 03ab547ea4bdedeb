import QtQuick
import QtQuick.Controls
import "../MyStyle"

// One row of a settings list: a label on the left and the control its kind
// names on the right. The list document gives the texts, the shown values and
// the actions by the row's key; an input or drop-down shows the hub's value
// except while the user is working in it.
Item {
    id: c_row
    property var m_list: null
    property string m_key
    property string m_kind
    property int m_chars: 10

    readonly property real m_rowHeight: m_list ? m_list.m_rowHeight : 36
    readonly property int m_fontSize: m_list ? m_list.m_fontSize : 18
    readonly property bool m_labelled: m_kind !== "action"
    // Rows with several fields give their label only the room it needs.
    readonly property bool m_compound: m_kind === "tvg" || m_kind === "address" || m_kind === "phase"
    // A switch needs only its own width: its label takes the rest of the row.
    readonly property real m_labelWidth: !m_labelled ? 0
        : m_compound ? Math.min(width * 0.42, c_metrics.f_width(c_label.text, m_fontSize) + 6)
        : m_kind === "switch" ? width - m_rowHeight * 2 - 12
        : m_kind === "combo" ? Math.max(width * 0.42, width - f_widestOption() - 68)
        : width * 0.42
    readonly property real m_areaWidth: width - m_labelWidth - 4

    objectName: "row_" + m_key

    // The width of the longest entry of a drop-down row, at the row's size.
    function f_widestOption() {
        const options = m_list ? m_list.f_options(m_key) : []
        let widest = 0
        for (let i = 0; i < options.length; ++i)
            widest = Math.max(widest, c_metrics.f_width(options[i], m_fontSize))
        return widest
    }
    height: m_rowHeight
    enabled: m_list ? m_list.f_rowEnabled(m_key) : true

    Text {
        id: c_label
        objectName: "label_" + c_row.m_key
        visible: c_row.m_labelled
        width: c_row.m_labelWidth
        height: parent.height
        text: c_row.m_list ? c_row.m_list.f_label(c_row.m_key) : ""
        font.pixelSize: c_row.m_fontSize
        // A long label takes a second line before it gets smaller, and never
        // gets smaller than can be read. No ellipsis: with one, the text
        // would count as fitting and never get smaller.
        fontSizeMode: Text.Fit
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        minimumPixelSize: 12
        lineHeight: 0.9
        verticalAlignment: Text.AlignVCenter
        color: "#102a43"
        opacity: c_row.enabled ? 1 : 0.5
    }

    // Sizes of texts at a given pixel size, to make narrow fields show all they hold.
    FontMetrics {
        id: c_metrics
        font.pixelSize: 100
        function f_width(inText, inPixelSize) { return advanceWidth(inText) * inPixelSize / 100 }
        // The largest pixel size up to inMax at which inSample fits inWidth.
        function f_fit(inSample, inWidth, inMax) {
            return Math.max(8, Math.min(inMax, Math.floor(100 * inWidth / advanceWidth(inSample))))
        }
    }

    Loader {
        id: c_control
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: c_row.m_labelled ? c_row.m_areaWidth : c_row.width
        height: c_row.m_rowHeight
        sourceComponent: {
            switch (c_row.m_kind) {
            case "combo": return c_comboComponent
            case "input": return c_inputComponent
            case "inputAuto": return c_inputComponent
            case "tvg": return c_tvgComponent
            case "address": return c_addressComponent
            case "phase": return c_phaseComponent
            case "switch": return c_switchComponent
            case "action": return c_actionComponent
            case "button": return c_buttonComponent
            case "file": return c_fileComponent
            case "selector": return c_selectorComponent
            }
            return null
        }
    }

    function f_value() { return m_list ? m_list.f_value(m_key) : undefined }
    // Why a text cannot be sent as the setting `inKey` (its limits), or "".
    function f_problem(inKey, inText) { return m_list ? m_list.f_inputProblem(inKey, inText) : "" }
    function f_textWidth(inText, inPixelSize) { return c_metrics.f_width(inText, inPixelSize) }
    function f_fitPixel(inSample, inWidth, inMax) { return c_metrics.f_fit(inSample, inWidth, inMax) }
    function f_act(a, b, c) { if (m_list) m_list.f_action(m_key, a, b, c) }

    Component {
        id: c_comboComponent
        Item {
            id: c_ctl0
            // The row: the loader's parent.
            property var m_row: parent ? parent.parent : null
            MyComboBoxStyle {
                id: c_combo
                objectName: "combo_" + c_ctl0.m_row.m_key
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(parent.width, 0.6 * c_ctl0.m_row.m_rowHeight * 9)
                height: Math.min(c_ctl0.m_row.m_rowHeight - 4, 30)
                m_pixelSize: Math.min(c_ctl0.m_row.m_fontSize, height * 0.6)
                model: c_ctl0.m_row.m_list ? c_ctl0.m_row.m_list.f_options(c_ctl0.m_row.m_key) : []
                currentIndex: c_ctl0.m_row.m_list ? (c_ctl0.m_row.m_list.f_initial(c_ctl0.m_row.m_key) ?? 0) : 0
                onActivated: (index) => c_ctl0.m_row.f_act(index, textAt(index))
                // A new model (the entries retranslated) puts the combo back
                // on its first entry: the value is applied again after it.
                Binding on currentIndex {
                    when: !c_combo.activeFocus && !c_combo.popup.visible
                          && c_ctl0.m_row.f_value() !== undefined
                    value: c_combo.model, c_ctl0.m_row.f_value()
                    restoreMode: Binding.RestoreNone
                }
            }
        }
    }

    Component {
        id: c_inputComponent
        Item {
            id: c_ctl1
            // The row: the loader's parent.
            property var m_row: parent ? parent.parent : null
            objectName: "check_" + c_ctl1.m_row.m_key
            readonly property bool m_hasAuto: c_ctl1.m_row.m_kind === "inputAuto"
            readonly property string m_problem: c_ctl1.m_row.f_problem(c_ctl1.m_row.m_key, c_input.text)
            readonly property bool m_valid: m_problem === ""
            readonly property alias m_reasonTip: c_reason
            MyTextInputStyle {
                id: c_input
                objectName: "input_" + c_ctl1.m_row.m_key
                anchors.left: parent.left
                anchors.right: c_set.left
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                height: Math.min(c_ctl1.m_row.m_rowHeight - 4, 30)
                font.pixelSize: Math.min(c_ctl1.m_row.m_fontSize, height * 0.6)
                maximumLength: c_ctl1.m_row.m_chars
                text: c_ctl1.m_row.m_list ? (c_ctl1.m_row.m_list.f_initial(c_ctl1.m_row.m_key) ?? "") : ""
                color: c_ctl1.m_valid || !activeFocus ? "#1a4d99" : "red"
                Binding on text {
                    when: !c_input.activeFocus && c_ctl1.m_row.f_value() !== undefined
                    value: String(c_ctl1.m_row.f_value())
                    restoreMode: Binding.RestoreNone
                }
                // Return sends only what the button would send.
                onAccepted: if (c_set.enabled) c_set.clicked()
                ReasonTip {
                    id: c_reason
                    m_reason: c_ctl1.m_problem
                }
            }
            MySettingBtnStyle {
                id: c_set
                objectName: "set_" + c_ctl1.m_row.m_key
                anchors.right: c_ctl1.m_hasAuto ? c_auto.left : parent.right
                anchors.rightMargin: c_ctl1.m_hasAuto ? 4 : 0
                anchors.verticalCenter: parent.verticalCenter
                height: Math.min(c_ctl1.m_row.m_rowHeight - 4, 30)
                enabled: c_ctl1.m_valid
                onClicked: {
                    c_ctl1.m_row.f_act(c_input.text)
                    // Show what the sonar holds again, not what was typed.
                    c_input.focus = false
                }
            }
            OnlyTextBtnStyle {
                id: c_auto
                objectName: "auto_" + c_ctl1.m_row.m_key
                visible: c_ctl1.m_hasAuto
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: visible ? 56 : 0
                height: Math.min(c_ctl1.m_row.m_rowHeight - 4, 30)
                text: c_ctl1.m_row.m_list ? c_ctl1.m_row.m_list.f_buttonText(c_ctl1.m_row.m_key) : ""
                enabled: c_ctl1.m_valid
                onClicked: {
                    c_ctl1.m_row.f_act(undefined, "auto")
                    c_input.focus = false
                }
            }
        }
    }

    Component {
        id: c_tvgComponent
        Item {
            id: c_tvg
            // The row: the loader's parent.
            property var m_row: parent ? parent.parent : null
            objectName: "check_" + c_tvg.m_row.m_key
            readonly property bool m_editing: c_a.activeFocus || c_b.activeFocus || c_c.activeFocus
            readonly property var m_values: c_tvg.m_row.f_value() || ["", "", ""]
            readonly property string m_problem: c_tvg.m_row.f_problem(c_tvg.m_row.m_key, c_a.text)
                || c_tvg.m_row.f_problem(c_tvg.m_row.m_key, c_b.text)
                || c_tvg.m_row.f_problem(c_tvg.m_row.m_key, c_c.text)
            function f_accept() { if (c_tvgSet.enabled) c_tvgSet.clicked() }
            readonly property real m_cell: (width - c_tvgSet.width - 16) / 3
            // Six characters, such as 0.0015, show whole in each field.
            readonly property real m_pixelSize: c_tvg.m_row.f_fitPixel("0.0000", m_cell - 7,
                Math.min(c_tvg.m_row.m_fontSize, Math.min(c_tvg.m_row.m_rowHeight - 4, 30) * 0.6))
            // None of the three refreshes while any of them is being edited.
            MyTextInputStyle {
                id: c_a
                objectName: "input_" + c_tvg.m_row.m_key + 0
                x: 0 * (c_tvg.m_cell + 4)
                anchors.verticalCenter: parent.verticalCenter
                width: c_tvg.m_cell
                height: Math.min(c_tvg.m_row.m_rowHeight - 4, 30)
                leftPadding: 3
                rightPadding: 3
                font.pixelSize: c_tvg.m_pixelSize
                maximumLength: 6
                color: c_tvg.m_row.f_problem(c_tvg.m_row.m_key, text) === "" || !activeFocus ? "#102a43" : "red"
                onAccepted: c_tvg.f_accept()
                ReasonTip {
                    m_reason: c_tvg.m_problem
                }
                Binding on text {
                    when: !c_tvg.m_editing
                    value: String(c_tvg.m_values[0])
                    restoreMode: Binding.RestoreNone
                }
            }
            MyTextInputStyle {
                id: c_b
                objectName: "input_" + c_tvg.m_row.m_key + 1
                x: 1 * (c_tvg.m_cell + 4)
                anchors.verticalCenter: parent.verticalCenter
                width: c_tvg.m_cell
                height: Math.min(c_tvg.m_row.m_rowHeight - 4, 30)
                leftPadding: 3
                rightPadding: 3
                font.pixelSize: c_tvg.m_pixelSize
                maximumLength: 6
                color: c_tvg.m_row.f_problem(c_tvg.m_row.m_key, text) === "" || !activeFocus ? "#102a43" : "red"
                onAccepted: c_tvg.f_accept()
                ReasonTip {
                    m_reason: c_tvg.m_problem
                }
                Binding on text {
                    when: !c_tvg.m_editing
                    value: String(c_tvg.m_values[1])
                    restoreMode: Binding.RestoreNone
                }
            }
            MyTextInputStyle {
                id: c_c
                objectName: "input_" + c_tvg.m_row.m_key + 2
                x: 2 * (c_tvg.m_cell + 4)
                anchors.verticalCenter: parent.verticalCenter
                width: c_tvg.m_cell
                height: Math.min(c_tvg.m_row.m_rowHeight - 4, 30)
                leftPadding: 3
                rightPadding: 3
                font.pixelSize: c_tvg.m_pixelSize
                maximumLength: 6
                color: c_tvg.m_row.f_problem(c_tvg.m_row.m_key, text) === "" || !activeFocus ? "#102a43" : "red"
                onAccepted: c_tvg.f_accept()
                ReasonTip {
                    m_reason: c_tvg.m_problem
                }
                Binding on text {
                    when: !c_tvg.m_editing
                    value: String(c_tvg.m_values[2])
                    restoreMode: Binding.RestoreNone
                }
            }
            MySettingBtnStyle {
                id: c_tvgSet
                objectName: "set_" + c_tvg.m_row.m_key
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                height: Math.min(c_tvg.m_row.m_rowHeight - 4, 30)
                enabled: c_tvg.m_problem === ""
                onClicked: {
                    c_tvg.m_row.f_act(c_a.text, c_b.text, c_c.text)
                    c_a.focus = false
                    c_b.focus = false
                    c_c.focus = false
                }
            }
        }
    }

    Component {
        id: c_addressComponent
        Item {
            id: c_addr
            // The row: the loader's parent.
            property var m_row: parent ? parent.parent : null
            objectName: "check_" + c_addr.m_row.m_key
            readonly property bool m_editing: c_ip.activeFocus || c_port.activeFocus
            readonly property var m_values: c_addr.m_row.f_value() || ["", ""]
            readonly property string m_ipProblem: c_addr.m_row.f_problem("receiveIp", c_ip.text)
            readonly property string m_portProblem: c_addr.m_row.f_problem("receivePort", c_port.text)
            readonly property string m_problem: m_ipProblem || m_portProblem
            readonly property alias m_portReasonTip: c_portReason
            function f_accept() { if (c_addrSet.enabled) c_addrSet.clicked() }
            readonly property real m_free: width - c_addrSet.width - 8
            // The port takes what five digits need, the address the rest.
            readonly property real m_portWidth: c_addr.m_row.f_textWidth("65535", Math.min(17, c_addr.m_row.m_fontSize)) + 8
            readonly property real m_ipWidth: m_free - m_portWidth - c_portLabel.width
            readonly property real m_pixelSize: Math.max(12, c_addr.m_row.f_fitPixel(c_ip.text || "0", m_ipWidth - 7, 17))
            MyTextInputStyle {
                id: c_ip
                objectName: "input_" + c_addr.m_row.m_key
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: c_addr.m_ipWidth
                height: Math.min(c_addr.m_row.m_rowHeight - 4, 30)
                leftPadding: 3
                rightPadding: 3
                font.pixelSize: c_addr.m_pixelSize
                maximumLength: 15
                color: c_addr.m_ipProblem === "" || !activeFocus ? "#102a43" : "red"
                onAccepted: c_addr.f_accept()
                ReasonTip {
                    m_reason: c_addr.m_ipProblem
                }
                Binding on text {
                    when: !c_addr.m_editing
                    value: String(c_addr.m_values[0])
                    restoreMode: Binding.RestoreNone
                }
            }
            Text {
                id: c_portLabel
                anchors.left: c_ip.right
                anchors.verticalCenter: parent.verticalCenter
                text: c_addr.m_row.m_list && c_addr.m_row.m_list.f_portLabel ? c_addr.m_row.m_list.f_portLabel() : ""
                font.pixelSize: Math.min(17, c_addr.m_row.m_fontSize)
                color: "#102a43"
                opacity: c_addr.enabled ? 1 : 0.5
            }
            MyTextInputStyle {
                id: c_port
                objectName: "port_" + c_addr.m_row.m_key
                anchors.left: c_portLabel.right
                anchors.verticalCenter: parent.verticalCenter
                width: c_addr.m_portWidth
                height: Math.min(c_addr.m_row.m_rowHeight - 4, 30)
                leftPadding: 3
                rightPadding: 3
                font.pixelSize: Math.min(17, c_addr.m_row.m_fontSize)
                maximumLength: 5
                color: c_addr.m_portProblem === "" || !activeFocus ? "#102a43" : "red"
                onAccepted: c_addr.f_accept()
                ReasonTip {
                    id: c_portReason
                    m_reason: c_addr.m_portProblem
                }
                Binding on text {
                    when: !c_addr.m_editing
                    value: String(c_addr.m_values[1])
                    restoreMode: Binding.RestoreNone
                }
            }
            MySettingBtnStyle {
                id: c_addrSet
                objectName: "set_" + c_addr.m_row.m_key
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                height: Math.min(c_addr.m_row.m_rowHeight - 4, 30)
                enabled: c_addr.m_problem === ""
                onClicked: {
                    c_addr.m_row.f_act(c_ip.text, c_port.text)
                    c_ip.focus = false
                    c_port.focus = false
                }
            }
        }
    }

    Component {
        id: c_phaseComponent
        Item {
            id: c_ctl4
            // The row: the loader's parent.
            property var m_row: parent ? parent.parent : null
            MyComboBoxStyle {
                id: c_phaseCombo
                objectName: "combo_" + c_ctl4.m_row.m_key
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                // Wide enough for its longest entry.
                implicitContentWidthPolicy: ComboBox.WidestText
                width: Math.min(implicitWidth, parent.width * 0.65)
                height: Math.min(c_ctl4.m_row.m_rowHeight - 4, 30)
                m_pixelSize: Math.min(c_ctl4.m_row.m_fontSize, height * 0.6)
                model: c_ctl4.m_row.m_list ? c_ctl4.m_row.m_list.f_options(c_ctl4.m_row.m_key) : []
            }
            MyTextInputStyle {
                id: c_phaseInput
                objectName: "input_" + c_ctl4.m_row.m_key
                anchors.left: c_phaseCombo.right
                anchors.leftMargin: 4
                anchors.right: c_phaseSet.left
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                height: Math.min(c_ctl4.m_row.m_rowHeight - 4, 30)
                font.pixelSize: Math.min(c_ctl4.m_row.m_fontSize, height * 0.6)
                maximumLength: 5
                text: "0"
                readOnly: c_phaseCombo.currentIndex !== 0
            }
            MySettingBtnStyle {
                id: c_phaseSet
                objectName: "set_" + c_ctl4.m_row.m_key
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                height: Math.min(c_ctl4.m_row.m_rowHeight - 4, 30)
                onClicked: {
                    c_ctl4.m_row.f_act(c_phaseCombo.currentIndex, c_phaseInput.text)
                    c_phaseInput.text = String(c_ctl4.m_row.m_list.f_value(c_ctl4.m_row.m_key + "Clamped"))
                }
            }
        }
    }

    Component {
        id: c_switchComponent
        Item {
            id: c_ctl5
            // The row: the loader's parent.
            property var m_row: parent ? parent.parent : null
            SwitchButton {
                id: c_switch
                objectName: "switch_" + c_ctl5.m_row.m_key
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: c_ctl5.m_row.m_rowHeight * 2
                height: c_ctl5.m_row.m_rowHeight * 0.65
                // The switch flips itself on a click; the hub's value still wins.
                Binding on checked {
                    value: c_ctl5.m_row.f_value() === true
                    restoreMode: Binding.RestoreNone
                }
                onToggled: (inChecked) => c_ctl5.m_row.f_act(inChecked)
            }
        }
    }

    Component {
        id: c_actionComponent
        IconBtnStyle2 {
            id: c_action
            // The row: the loader's parent.
            property var m_row: parent ? parent.parent : null
            objectName: "action_" + c_action.m_row.m_key
            width: parent ? parent.width : 0
            height: c_action.m_row.m_rowHeight
            contentItem: Row {
                spacing: 6
                Image {
                    width: c_action.m_row.m_rowHeight
                    height: c_action.m_row.m_rowHeight
                    source: c_action.m_row.m_list ? c_action.m_row.m_list.f_icon(c_action.m_row.m_key) : ""
                    sourceSize: Qt.size(64, 64)
                    scale: c_action.pressed ? 0.8 : 1
                }
                Text {
                    height: c_action.m_row.m_rowHeight
                    width: c_action.width - c_action.m_row.m_rowHeight - 6
                    text: c_action.m_row.m_list ? c_action.m_row.m_list.f_label(c_action.m_row.m_key) : ""
                    font.pixelSize: c_action.m_row.m_fontSize
                    fontSizeMode: Text.Fit
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    minimumPixelSize: 12
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                    color: "#102a43"
                }
            }
            onClicked: c_action.m_row.f_act()
        }
    }

    Component {
        id: c_buttonComponent
        Item {
            id: c_ctl7
            // The row: the loader's parent.
            property var m_row: parent ? parent.parent : null
            OnlyTextBtnStyle {
                objectName: "button_" + c_ctl7.m_row.m_key
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(parent.width, 120)
                height: Math.min(c_ctl7.m_row.m_rowHeight - 4, 30)
                text: c_ctl7.m_row.m_list ? c_ctl7.m_row.m_list.f_buttonText(c_ctl7.m_row.m_key) : ""
                onClicked: c_ctl7.m_row.f_act()
            }
        }
    }

    Component {
        id: c_fileComponent
        Item {
            id: c_ctl8
            // The row: the loader's parent.
            property var m_row: parent ? parent.parent : null
            readonly property real m_progress: c_ctl8.m_row.f_value() === undefined ? -1 : c_ctl8.m_row.f_value()
            OnlyTextBtnStyle {
                objectName: "button_" + c_ctl8.m_row.m_key
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(parent.width, 140)
                height: Math.min(c_ctl8.m_row.m_rowHeight - 4, 30)
                text: c_ctl8.m_row.m_list ? c_ctl8.m_row.m_list.f_buttonText(c_ctl8.m_row.m_key) : ""
                enabled: !(c_ctl8.m_row.m_list && c_ctl8.m_row.m_list.f_busy && c_ctl8.m_row.m_list.f_busy(c_ctl8.m_row.m_key))
                onClicked: c_ctl8.m_row.f_act()
                ProgressDisc {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.height
                    height: parent.height
                    visible: c_ctl8.m_progress >= 0
                    m_ratio: Math.max(0, c_ctl8.m_progress)
                }
            }
        }
    }

    Component {
        id: c_selectorComponent
        Item {
            id: c_ctl9
            // The row: the loader's parent.
            property var m_row: parent ? parent.parent : null
            FilterSelector {
                objectName: "selector_" + c_ctl9.m_row.m_key
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(parent.width, 0.6 * c_ctl9.m_row.m_rowHeight * 9)
                height: Math.min(c_ctl9.m_row.m_rowHeight - 4, 30)
                onChosen: (digit) => c_ctl9.m_row.f_act(digit)
            }
        }
    }
}
