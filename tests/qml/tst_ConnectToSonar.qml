import QtQuick
import QtTest
import CmdDialog.module 1.0
import "../../qmlsource/FunctionBtnContent"

// The connection dialog against a stand-in hub that records the requests.
Item {
    id: c_root
    width: 1024
    height: 700

    QtObject {
        id: c_log
        property var calls: []
        function add(inCall) { calls = calls.concat([inCall]) }
    }
    Component {
        id: c_hubComponent
        QtObject {
            property int m_connectStatus: 1
            property bool headLost: false
            property var searchedNameAndIp: []
            signal sigTryConnectFailed(string inMsg)
            // The hub's notify signal of m_connectStatus.
            signal connectStatusChanged()
            onM_connectStatusChanged: connectStatusChanged()
            function sigSearching(v) { c_log.add("sigSearching " + v) }
            function sigConnecting(v, ip) { c_log.add("sigConnecting " + v + " " + ip) }
            function sigCreateSearchThread(v) { c_log.add("sigCreateSearchThread " + v) }
            function sigTipsCMD(m) { c_log.add("sigTipsCMD " + m) }
            function f_setConnectStatusNone() { c_log.add("none"); m_connectStatus = 0 }
        }
    }
    Component {
        id: c_spyComponent
        SignalSpy {}
    }
    Component {
        id: c_dialogComponent
        ConnectToSonar {}
    }
    // The real command layer, unconnected: the dialog asks it for the address rule.
    CmdDialog {
        id: c_cmd
    }

    TestCase {
        name: "ConnectToSonar"
        when: windowShown

        function open() {
            c_log.calls = []
            var dialog = createTemporaryObject(c_dialogComponent, c_root,
                                               { m_hub: createTemporaryObject(c_hubComponent, c_root),
                                                 m_cmd: c_cmd })
            dialog.visible = true
            waitForRendering(dialog)
            c_log.calls = []
            return dialog
        }
        function child(inItem, inName) {
            var found = findChild(inItem, inName)
            verify(found, inName)
            return found
        }

        function test_sizeFollowsTheContentArea_data() {
            return [
                { tag: "small", w: 1024, h: 700, width: 450, height: 315 },
                { tag: "large", w: 1920, h: 1000, width: 672, height: 450 },
                { tag: "tiny", w: 600, h: 400, width: 450, height: 250 }
            ]
        }
        function test_sizeFollowsTheContentArea(data) {
            var dialog = open()
            dialog.m_content = { width: data.w, height: data.h }
            compare(dialog.width, data.width)
            compare(dialog.height, data.height)
        }

        function test_openingStartsSearchingAndHidingStopsTheSearch() {
            var dialog = open()
            compare(dialog.m_searching, true)
            compare(dialog.m_tryConnecting, false)
            verify(dialog.m_ipInput.activeFocus)
            compare(child(dialog, "connectStatus").text, "搜索中")
            dialog.visible = false
            compare(c_log.calls, ["sigCreateSearchThread false"])
        }

        function test_foundSonarsFillTheAddressOnce() {
            var dialog = open()
            dialog.m_hub.searchedNameAndIp = ["HEAD-A\n10.77.0.2", "HEAD-B\n10.77.0.3"]
            compare(dialog.m_ipInput.text, "10.77.0.2")
            waitForRendering(dialog)
            mouseClick(child(dialog, "found1"))
            compare(dialog.m_list.currentIndex, 1)
            compare(dialog.m_ipInput.text, "10.77.0.3")
            // A new search result does not overwrite a chosen address.
            dialog.m_hub.searchedNameAndIp = ["HEAD-A\n10.77.0.2"]
            compare(dialog.m_ipInput.text, "10.77.0.3")
        }

        function test_connectAndStop() {
            var dialog = open()
            dialog.m_ipInput.text = "10.77.0.3"
            mouseClick(child(dialog, "connectButton"))
            compare(c_log.calls, ["sigConnecting true 10.77.0.3"])
            compare(dialog.m_tryConnecting, true)
            verify(!dialog.m_ipInput.enabled)
            compare(child(dialog, "connectStatus").text, "连接中")
            compare(child(dialog, "connectButton").text, "停止")
            mouseClick(child(dialog, "connectButton"))
            compare(c_log.calls, ["sigConnecting true 10.77.0.3", "sigConnecting false 10.77.0.3"])
            compare(dialog.m_tryConnecting, false)
        }

        function test_badAddressIsRefused_data() {
            return [
                { tag: "three groups", ip: "192.168.1" },
                { tag: "four digits", ip: "192.168.1.1000" },
                { tag: "empty", ip: "" },
                { tag: "first group over 255", ip: "999.1.1.1" },
                { tag: "last group over 255", ip: "192.168.1.300" },
                { tag: "multicast", ip: "224.0.0.1" }
            ]
        }
        function test_badAddressIsRefused(data) {
            var dialog = open()
            dialog.m_ipInput.text = data.ip
            compare(String(dialog.m_ipInput.color), "#ff0000")
            // The reason, with the limits, beside the field.
            verify(dialog.m_addressProblem.indexOf("0 – 255") >= 0, dialog.m_addressProblem)
            mouseClick(child(dialog, "connectButton"))
            compare(c_log.calls, ["sigTipsCMD ip地址格式错误，例如：192.168.1.100"])
            compare(dialog.m_tryConnecting, false)
            // Return refuses it the same way.
            dialog.m_ipInput.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(c_log.calls, ["sigTipsCMD ip地址格式错误，例如：192.168.1.100",
                                  "sigTipsCMD ip地址格式错误，例如：192.168.1.100"])
            compare(dialog.m_tryConnecting, false)
        }

        function test_returnConnectsToAGoodAddress() {
            var dialog = open()
            dialog.m_ipInput.text = "10.77.0.2"
            compare(dialog.m_addressProblem, "")
            compare(String(dialog.m_ipInput.color), "#000000")
            dialog.m_ipInput.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(c_log.calls, ["sigConnecting true 10.77.0.2"])
            compare(dialog.m_tryConnecting, true)
        }

        function test_failedAttemptEndsConnecting() {
            var dialog = open()
            dialog.m_ipInput.text = "10.77.0.3"
            mouseClick(child(dialog, "connectButton"))
            dialog.m_hub.sigTryConnectFailed("10.77.0.3")
            compare(dialog.m_tryConnecting, false)
            verify(dialog.m_ipInput.enabled)
        }

        function test_searchButtonToggles() {
            var dialog = open()
            mouseClick(child(dialog, "searchButton"))
            compare(c_log.calls, ["sigSearching false"])
            verify(!child(dialog, "connectStatus").visible)
            compare(child(dialog, "searchButton").text, "查找")
            mouseClick(child(dialog, "searchButton"))
            compare(c_log.calls, ["sigSearching false", "sigSearching true"])
        }

        function test_closeMarkAndConnection() {
            var dialog = open()
            mouseClick(child(dialog, "connectClose"))
            tryCompare(dialog, "visible", false)
            compare(c_log.calls, ["none", "sigCreateSearchThread false"])
            dialog.visible = true
            dialog.m_hub.m_connectStatus = 2
            compare(dialog.visible, false)
        }

        // Opened to connect a lost head again: connecting it closes the
        // dialog; closing it by hand gives the head up (disconnects).
        function test_lostHeadConnectedAgainOrGivenUp() {
            var dialog = open()
            dialog.m_hub.m_connectStatus = 2
            dialog.m_hub.headLost = true
            dialog.visible = true
            dialog.m_hub.headLost = false
            compare(dialog.visible, false)

            var tips = createTemporaryObject(c_spyComponent, c_root,
                                             { target: c_cmd, signalName: "sig_cmdMsg" })
            dialog.m_hub.headLost = true
            dialog.visible = true
            waitForRendering(dialog)
            c_log.calls = []
            mouseClick(child(dialog, "connectClose"))
            tryCompare(dialog, "visible", false)
            compare(c_log.calls, ["none", "sigCreateSearchThread false"])
            compare(tips.count, 1)
            compare(tips.signalArguments[0][0], "断开连接")
        }
    }
}
