import QtQuick
import QtTest
import "../../qmlsource/MyStyle"

Item {
    id: c_root
    width: 800
    height: 600

    QtObject {
        id: c_cmd
        property var sent: []
        function setDevDefaultIp(inIp) { sent = sent.concat([inIp]) }
    }
    Component {
        id: c_warnComponent
        WarnMsgDialog {
            m_cmdDialog: c_cmd
        }
    }
    Component {
        id: c_confirmComponent
        MyMessageDialogStyle {}
    }

    TestCase {
        name: "Dialogs"
        when: windowShown

        // The footer's buttons, found by their texts.
        function footerButton(inDialog, inText) {
            var kids = inDialog.footer.children
            for (var i = 0; i < kids.length; ++i) {
                if (kids[i].text === inText)
                    return kids[i]
            }
            return null
        }
        function openDialog(inComponent) {
            var dialog = createTemporaryObject(inComponent, c_root)
            dialog.open()
            tryCompare(dialog, "opened", true, 2000)
            return dialog
        }

        function test_warnOkSendsTheDefaultAddressOnce() {
            c_cmd.sent = []
            var dialog = openDialog(c_warnComponent)
            dialog.m_sonarDefaultIp = "192.168.1.10"
            mouseClick(footerButton(dialog, "OK"))
            tryCompare(dialog, "visible", false, 2000)
            compare(c_cmd.sent, ["192.168.1.10"])
            compare(dialog.m_sonarDefaultIp, "")

            // A plain message afterwards sends nothing.
            dialog.open()
            tryCompare(dialog, "opened", true, 2000)
            mouseClick(footerButton(dialog, "OK"))
            tryCompare(dialog, "visible", false, 2000)
            compare(c_cmd.sent, ["192.168.1.10"])
        }

        function test_warnCancelSendsNothingAndForgetsTheAddress() {
            c_cmd.sent = []
            var dialog = openDialog(c_warnComponent)
            dialog.m_sonarDefaultIp = "192.168.1.10"
            mouseClick(footerButton(dialog, "Cancel"))
            tryCompare(dialog, "visible", false, 2000)
            compare(c_cmd.sent, [])
            compare(dialog.m_sonarDefaultIp, "")
        }

        function test_confirmRunsTheFunctionOnlyOnYes() {
            var runs = 0
            var dialog = openDialog(c_confirmComponent)
            compare(dialog.title, "确认校准")
            dialog.m_function = function() { ++runs }
            mouseClick(footerButton(dialog, "No"))
            tryCompare(dialog, "visible", false, 2000)
            compare(runs, 0)

            dialog.open()
            tryCompare(dialog, "opened", true, 2000)
            mouseClick(footerButton(dialog, "Yes"))
            tryCompare(dialog, "visible", false, 2000)
            compare(runs, 1)
        }
    }
}
