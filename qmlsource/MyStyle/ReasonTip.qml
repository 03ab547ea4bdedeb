import QtQuick
import QtQuick.Controls

// Why a typed value is refused (its limits), beside the field while the field
// has the focus. It closes only when the reason goes or the focus leaves, so
// a press on the greyed set button does not take the reason away.
ToolTip {
    property Item m_field: parent
    property string m_reason: ""

    visible: m_field !== null && m_field.activeFocus && m_reason !== ""
    text: m_reason
    closePolicy: Popup.NoAutoClose
    delay: 0
    timeout: -1
}
