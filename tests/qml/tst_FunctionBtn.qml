import QtQuick
import QtTest
import "../../qmlsource"

// The function-button row against a stand-in hub and command layer that
// record what the buttons ask of them.
Item {
    id: c_root
    width: 1024
    height: 120

    QtObject {
        id: c_log
        property var calls: []
        function add(inCall) { calls = calls.concat([inCall]) }
    }

    Component {
        id: c_hubComponent
        QtObject {
            property int m_userStatus: 2
            property int m_connectStatus: 0
            property bool isReadingFile: false
            property bool isSavingFile: false
            property bool headLost: false
            property bool isDoaData: false
            property bool haveDoaMode: false
            property bool isArm: false
            property int packType: 0
            property bool isMirrorHor: false
            property bool isMirrorVec: false
            property int colorTable: 1
            property string deviceName: "HEAD"
            // The footer's state code (the hub words it).
            property int sonarStatus: 0
            signal sigDelayConnect()
            // The hub's notify signal of m_connectStatus.
            signal connectStatusChanged()
            onM_connectStatusChanged: connectStatusChanged()
            function sigCreateSearchThread(inCreate) { c_log.add("sigCreateSearchThread " + inCreate) }
            function sigSearching(inSearching) { c_log.add("sigSearching " + inSearching) }
            function sigStopSaveFile() { c_log.add("sigStopSaveFile") }
            function sigStopReadFile() { c_log.add("sigStopReadFile") }
            function sigTipsCMD(inMsg) { c_log.add("sigTipsCMD " + inMsg) }
            function f_setConnectStatusTryConnect() { c_log.add("tryConnect"); m_connectStatus = 1 }
            function f_setConnectStatusNone() { c_log.add("none"); m_connectStatus = 0 }
        }
    }
    Component {
        id: c_cmdComponent
        QtObject {
            function txSetting(inText) { c_log.add("txSetting " + inText) }
            function startSetting(inValue) { c_log.add("startSetting " + inValue) }
            function disconnected() { c_log.add("disconnected") }
            function passiveDetection(inChoice) { c_log.add("passiveDetection " + inChoice) }
        }
    }
    // A command layer that knows what the head does: what it acknowledged
    // (m_acks), and nothing once the head is gone.
    Component {
        id: c_headCmdComponent
        QtObject {
            property bool m_acks: true
            property bool headStarted: false
            property int transmitPower: 0
            function txSetting(inText) {
                c_log.add("txSetting " + inText)
                if (m_acks || Number(inText) === 0)
                    transmitPower = m_acks ? Number(inText) : 0
            }
            function startSetting(inValue) {
                c_log.add("startSetting " + inValue)
                if (inValue === 0)
                    headStarted = false
                else if (m_acks)
                    headStarted = true
            }
            function disconnected() { c_log.add("disconnected"); headStarted = false; transmitPower = 0 }
            function passiveDetection(inChoice) { c_log.add("passiveDetection " + inChoice) }
            function lose() { headStarted = false; transmitPower = 0 }
        }
    }
    Component {
        id: c_senderComponent
        QtObject {
            function sendStartStop(inStart) { c_log.add("sendStartStop " + inStart); return true }
        }
    }
    Component {
        id: c_receiverComponent
        QtObject {
            property bool m_listening: true
            signal commandReceived(bool start)
            function isListening() { return m_listening }
        }
    }
    Component {
        id: c_footerComponent
        QtObject {
            property string m_sonarStatusText
            property var tips: []
            function f_addTipsText(inMsg) { tips = tips.concat([inMsg]) }
        }
    }
    Component {
        id: c_shotComponent
        QtObject {
            property string m_result
            function shotScreen(inWindow) { c_log.add("shotScreen"); return m_result }
        }
    }
    Component {
        id: c_rowComponent
        FunctionBtn {
            height: 50
        }
    }
    Component {
        id: c_spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "FunctionBtn"
        when: windowShown

        // Buttons in row order.
        readonly property int kConnect: 0
        readonly property int kStart: 1
        readonly property int kEmit: 2
        readonly property int kSave: 3
        readonly property int kRead: 4
        readonly property int kMirrorHor: 8
        readonly property int kMirrorVec: 9
        readonly property int kSync: 11
        readonly property int kColor: 12
        readonly property int kDetection: 10
        // The hub's sonarStatus codes (core/SonarStatusText).
        readonly property int kStarted: 3
        readonly property int kStopped: 4
        readonly property int kTransmitting: 5
        readonly property int kTransmitterOff: 6
        readonly property int kPassiveDetection: 7
        readonly property int kPassiveDetectionStopped: 8

        function makeRow(inLevel, inConnectStatus, inCmdComponent) {
            c_log.calls = []
            var hub = createTemporaryObject(c_hubComponent, c_root,
                                            { m_userStatus: inLevel, m_connectStatus: inConnectStatus })
            var row = createTemporaryObject(c_rowComponent, c_root, {
                m_hub: hub,
                m_cmd: createTemporaryObject(inCmdComponent || c_cmdComponent, c_root),
                m_udpSender: createTemporaryObject(c_senderComponent, c_root),
                m_udpReceiver: createTemporaryObject(c_receiverComponent, c_root),
                m_footer: createTemporaryObject(c_footerComponent, c_root)
            })
            waitForRendering(row)
            c_log.calls = []
            return row
        }
        function button(inRow, inIndex) {
            return inRow.children[inIndex]
        }
        function press(inRow, inIndex) {
            var b = button(inRow, inIndex)
            verify(b.visible && b.enabled, "button " + inIndex + " usable")
            mouseClick(b)
        }

        // A window screenshot says where it went, or that it failed.
        function test_windowScreenshotTellsWhere_data() {
            return [
                { tag: "saved", result: "/work/VTShot/VTShot_2026-01-02_03-04-05-006.PNG",
                  tip: "截图已保存：/work/VTShot/VTShot_2026-01-02_03-04-05-006.PNG" },
                { tag: "not saved", result: "", tip: "截图保存失败" }
            ]
        }
        function test_windowScreenshotTellsWhere(data) {
            var row = makeRow(2, 0)
            row.m_screenShot = createTemporaryObject(c_shotComponent, c_root, { m_result: data.result })
            press(row, 6)
            var item = findChild(row, "shotWindow")
            tryVerify(function () { return item.visible })
            mouseClick(item)
            compare(c_log.calls, ["shotScreen"])
            compare(row.m_footer.tips, [data.tip])
            verify(!item.visible)
        }

        // Without the folder-list module Qt ends the process when a scene file
        // dialog opens: the record and playback buttons say so instead.
        function test_fileDialogWithoutItsModule_data() {
            return [
                { tag: "record", connect: 2, button: 3 },
                { tag: "playback", connect: 0, button: 4 }
            ]
        }
        function test_fileDialogWithoutItsModule(data) {
            var usable = true
            try {
                Qt.createQmlObject("import Qt.labs.folderlistmodel\nFolderListModel {}", c_root).destroy()
            } catch (e) {
                usable = false
            }
            if (usable)
                skip("the folder-list module is installed: the dialog would open")
            var row = makeRow(2, data.connect)
            press(row, data.button)
            compare(c_log.calls, ["sigTipsCMD 无法打开文件对话框"])
        }

        function test_connectFromNone_data() {
            return [
                { tag: "standard user", level: 2, dialog: 0 },
                { tag: "special user", level: 1, dialog: 1 },
                { tag: "developer", level: 0, dialog: 1 }
            ]
        }
        function test_connectFromNone(data) {
            var row = makeRow(data.level, 0)
            var dialog = createTemporaryObject(c_spyComponent, c_root,
                                               { target: row, signalName: "sigShowConnectDialog" })
            press(row, kConnect)
            compare(c_log.calls, ["sigCreateSearchThread true", "sigSearching true", "tryConnect"])
            compare(dialog.count, data.dialog)
            if (data.dialog)
                compare(dialog.signalArguments[0][0], true)
        }

        function test_connectWhileConnectingStops() {
            var row = makeRow(1, 1)
            var dialog = createTemporaryObject(c_spyComponent, c_root,
                                               { target: row, signalName: "sigShowConnectDialog" })
            press(row, kConnect)
            compare(c_log.calls, ["sigCreateSearchThread false", "none"])
            compare(dialog.count, 1)
            compare(dialog.signalArguments[0][0], false)
        }

        function test_connectWhileConnectedDisconnects() {
            var row = makeRow(2, 2)
            row.m_hub.sigDelayConnect()
            compare(row.out, true)
            press(row, kEmit)
            compare(row.emitText, 255)
            c_log.calls = []

            press(row, kConnect)
            compare(c_log.calls, ["txSetting 0", "startSetting 0", "disconnected", "none"])
            compare(row.emitText, 0)
            compare(row.out, false)
        }

        // Every connection restores the transmitter to off (power 0); the
        // button must not keep showing it on across a reconnection.
        function test_transmitShownOffAfterReconnection_data() {
            return [
                { tag: "standard user", level: 2 },
                { tag: "special user", level: 1 },
                { tag: "developer", level: 0 }
            ]
        }
        function test_transmitShownOffAfterReconnection(data) {
            var row = makeRow(data.level, 2)
            row.emitText = 255
            row.m_hub.m_connectStatus = 0
            row.m_hub.m_connectStatus = 1
            row.emitText = 255
            row.m_hub.m_connectStatus = 2
            compare(row.emitText, 0)
            compare(c_log.calls.filter(function (c) { return c.indexOf("txSetting") === 0 }), [])
        }

        function test_transmitAtStandardLevelWaitsForTheGate() {
            var row = makeRow(2, 2)
            verify(!button(row, kEmit).enabled)
            row.m_hub.sigDelayConnect()
            press(row, kEmit)
            compare(c_log.calls, ["txSetting 255"])
            compare(row.emitText, 255)
            compare(row.m_hub.sonarStatus, kTransmitting)
            press(row, kEmit)
            compare(c_log.calls, ["txSetting 255", "txSetting 0"])
            compare(row.emitText, 0)
            compare(row.m_hub.sonarStatus, kTransmitterOff)
            // A lost connection closes the gate again.
            row.m_hub.m_connectStatus = 0
            compare(row.out, false)
            verify(!button(row, kEmit).enabled)
        }

        function test_transmitAtOtherLevelsFollowsTheStartButton() {
            var row = makeRow(1, 2)
            verify(!button(row, kEmit).enabled)
            press(row, kStart)
            compare(c_log.calls, ["startSetting 1"])
            compare(row.m_start, true)
            compare(row.m_hub.sonarStatus, kStarted)
            verify(button(row, kEmit).enabled)
            press(row, kStart)
            compare(row.m_start, false)
            compare(row.m_hub.sonarStatus, kStopped)
            verify(!button(row, kEmit).enabled)
        }

        // A stop, by the button or from another station, leaves the
        // transmitter off and shows it off; a transmitter already off is not told again.
        function test_stopSwitchesTheTransmitterOff_data() {
            return [
                { tag: "start button, transmitting", remote: false, transmitting: true },
                { tag: "start button, transmitter off", remote: false, transmitting: false },
                { tag: "synchronous stop, transmitting", remote: true, transmitting: true }
            ]
        }
        function test_stopSwitchesTheTransmitterOff(data) {
            var row = makeRow(1, 2)
            press(row, kStart)
            if (data.transmitting) {
                press(row, kEmit)
                compare(row.emitText, 255)
                verify(String(button(row, kEmit).m_icon).indexOf("icon-emitted-active") >= 0)
            }
            c_log.calls = []
            if (data.remote)
                row.m_udpReceiver.commandReceived(false)
            else
                press(row, kStart)
            compare(c_log.calls, data.transmitting ? ["startSetting 0", "txSetting 0"]
                                                   : ["startSetting 0"])
            compare(row.emitText, 0)
            verify(String(button(row, kEmit).m_icon).indexOf("icon-emitted-active") < 0)
            compare(row.m_hub.sonarStatus, kStopped)
        }

        // Passive detection is off on every new connection, and its button
        // goes with a head that has no DOA mode.
        function test_detectionClearedOnNewConnection() {
            var row = makeRow(1, 2)
            row.m_hub.haveDoaMode = true
            press(row, kDetection)
            verify(button(row, kDetection).checked)
            compare(c_log.calls, ["passiveDetection 1"])
            compare(row.m_hub.sonarStatus, kPassiveDetection)
            row.m_hub.m_connectStatus = 0
            row.m_hub.m_connectStatus = 2
            verify(!button(row, kDetection).checked)
            row.m_hub.haveDoaMode = false
            verify(!button(row, kDetection).visible)
        }

        function test_mirrorsDisabledForPackType5() {
            var row = makeRow(2, 2)
            verify(button(row, kMirrorHor).enabled)
            verify(button(row, kMirrorVec).enabled)
            row.m_hub.packType = 5
            verify(!button(row, kMirrorHor).enabled)
            verify(!button(row, kMirrorVec).enabled)
        }

        function test_remoteStartStop_data() {
            return [
                { tag: "developer", level: 0 },
                { tag: "special user", level: 1 },
                // The buttons are hidden; the sonar still starts and stops with the others.
                { tag: "standard user", level: 2 }
            ]
        }
        function test_remoteStartStop(data) {
            var row = makeRow(data.level, 2)
            row.m_udpReceiver.commandReceived(true)
            verify(button(row, kSync).checked)
            verify(button(row, kStart).checked)
            compare(c_log.calls, ["startSetting 1"])
            compare(row.m_hub.sonarStatus, kStarted)
            verify(row.m_start)
            row.m_udpReceiver.commandReceived(false)
            verify(!button(row, kSync).checked)
            verify(!button(row, kStart).checked)
            compare(c_log.calls, ["startSetting 1", "startSetting 0"])
            compare(row.m_hub.sonarStatus, kStopped)
            verify(!row.m_start)
        }

        function test_remoteStartStopWithoutSonarLeavesButtons_data() {
            return [ { tag: "not connected", status: 0 }, { tag: "connecting", status: 1 } ]
        }
        function test_remoteStartStopWithoutSonarLeavesButtons(data) {
            var row = makeRow(0, data.status)
            row.m_udpReceiver.commandReceived(true)
            verify(!button(row, kSync).checked)
            verify(!button(row, kStart).checked)
            verify(!row.m_start)
            compare(c_log.calls, [])
        }

        // The sender's own broadcast comes back to its receiver and starts it
        // there, once.
        function test_syncButtonSendsAndTips() {
            var row = makeRow(0, 2)
            press(row, kSync)
            compare(c_log.calls, ["sendStartStop true", "sigTipsCMD 同步启动"])
            row.m_udpReceiver.commandReceived(true)
            compare(c_log.calls.slice(2), ["startSetting 1"])
            press(row, kSync)
            compare(c_log.calls.slice(3), ["sendStartStop false", "sigTipsCMD 同步停止"])
        }

        // Without a listening receiver nothing comes back: the station starts itself.
        function test_syncButtonWithoutReceiverStartsItself() {
            var row = makeRow(0, 2)
            row.m_udpReceiver.m_listening = false
            press(row, kSync)
            compare(c_log.calls, ["sendStartStop true", "sigTipsCMD 同步启动", "startSetting 1"])
            verify(button(row, kStart).checked)
            verify(row.m_start)
        }

        function pickColorTable(inRow, inTable) {
            press(inRow, kColor)
            var list = null
            var kids = button(inRow, kColor).children
            for (var i = 0; i < kids.length; ++i) {
                if (kids[i].m_open !== undefined)
                    list = kids[i]
            }
            verify(list)
            tryCompare(list, "opacity", 1, 1000)
            mouseClick(list, list.width / 2, list.height / 7 * (inTable + 0.5))
            press(inRow, kColor)
            tryCompare(list, "visible", false, 1000)
        }

        function test_displayChoicesSurviveARestart() {
            var row = makeRow(2, 2)
            var hub = row.m_hub
            // Whatever an earlier run left is the starting point.
            var hor = hub.isMirrorHor
            var vec = hub.isMirrorVec
            var table = hub.colorTable
            var otherTable = (table + 3) % 7
            press(row, kMirrorHor)
            press(row, kMirrorVec)
            pickColorTable(row, otherTable)
            compare(hub.isMirrorHor, !hor)
            compare(hub.isMirrorVec, !vec)
            compare(hub.colorTable, otherTable)
            row.destroy()
            wait(50)

            // A new row hands the stored choices to its hub.
            var again = makeRow(2, 2)
            compare(again.m_hub.isMirrorHor, !hor)
            compare(again.m_hub.isMirrorVec, !vec)
            compare(again.m_hub.colorTable, otherTable)

            press(again, kMirrorHor)
            press(again, kMirrorVec)
            pickColorTable(again, table)
            compare(again.m_hub.isMirrorHor, hor)
            compare(again.m_hub.isMirrorVec, vec)
            compare(again.m_hub.colorTable, table)
        }
    
        // While recording live the row offers a bookmark; during playback the bar does.
        function test_liveBookmarkButton_data() {
            return [
                { tag: "recording", saving: true, reading: false, shown: true },
                { tag: "recording a playback", saving: true, reading: true, shown: false },
                { tag: "idle", saving: false, reading: false, shown: false }
            ]
        }
        function test_liveBookmarkButton(data) {
            var row = makeRow(2, 2)
            var bar = { asked: 0, f_bookmark: function () { this.asked += 1 } }
            row.m_readFileCtl = bar
            row.m_hub.isSavingFile = data.saving
            row.m_hub.isReadingFile = data.reading
            var btn = findChild(row, "c_liveBookmarkBtn")
            compare(btn.visible, data.shown)
            if (!data.shown)
                return
            waitForRendering(row)
            mouseClick(btn)
            compare(bar.asked, 1)
        }

        // Start and transmit show what the head took, not the click.
        function test_buttonsShowWhatTheHeadTook_data() {
            return [
                { tag: "acknowledged", acks: true },
                { tag: "not acknowledged", acks: false }
            ]
        }
        function test_buttonsShowWhatTheHeadTook(data) {
            var row = makeRow(1, 2, c_headCmdComponent)
            row.m_cmd.m_acks = data.acks
            press(row, kStart)
            compare(c_log.calls, ["startSetting 1"])
            compare(button(row, kStart).checked, data.acks)
            compare(row.m_start, data.acks)
            if (!data.acks)
                return
            press(row, kEmit)
            compare(row.emitText, 255)
            row.m_cmd.m_acks = false
            press(row, kEmit)
            compare(c_log.calls, ["startSetting 1", "txSetting 255", "txSetting 0"])
            compare(row.emitText, 0)
        }

        // A head that goes away shows stopped and off, its buttons cannot be
        // used, and a recording goes on (also while a standard station
        // searches); once the head is back and restored, the buttons say so.
        function test_lostHeadKeepsTheRecording_data() {
            return [
                { tag: "special user", level: 1, status: 2 },
                { tag: "standard user", level: 2, status: 1 }
            ]
        }
        function test_lostHeadKeepsTheRecording(data) {
            var row = makeRow(data.level, 2, c_headCmdComponent)
            if (data.level !== 2)
                press(row, kStart)
            else
                row.m_hub.sigDelayConnect()
            press(row, kEmit)
            row.m_hub.isSavingFile = true
            c_log.calls = []

            row.m_hub.headLost = true
            row.m_cmd.lose()
            row.m_hub.m_connectStatus = data.status
            verify(!button(row, kStart).checked)
            verify(!button(row, kStart).enabled)
            verify(!button(row, kEmit).enabled)
            compare(row.emitText, 0)
            verify(button(row, kSave).enabled)
            verify(!button(row, kRead).enabled)
            compare(c_log.calls, [])

            row.m_hub.m_connectStatus = 2
            row.m_hub.headLost = false
            row.m_cmd.startSetting(1)
            row.m_cmd.txSetting("255")
            verify(button(row, kStart).checked)
            compare(row.emitText, 255)
            verify(String(button(row, kEmit).m_icon).indexOf("icon-emitted-active") >= 0)
            compare(c_log.calls.indexOf("sigStopSaveFile"), -1)
        }

        // A developer connects a lost head again through the dialog, without
        // breaking off the connection; a head that is there is disconnected.
        function test_developerConnectsALostHeadAgain_data() {
            return [
                { tag: "lost", lost: true,
                  calls: ["sigCreateSearchThread true", "sigSearching true"] },
                { tag: "there", lost: false,
                  calls: ["txSetting 0", "startSetting 0", "disconnected", "none"] }
            ]
        }
        function test_developerConnectsALostHeadAgain(data) {
            var row = makeRow(0, 2, c_headCmdComponent)
            row.m_hub.headLost = data.lost
            var dialog = createTemporaryObject(c_spyComponent, c_root,
                                               { target: row, signalName: "sigShowConnectDialog" })
            press(row, kConnect)
            compare(c_log.calls, data.calls)
            compare(dialog.count, data.lost ? 1 : 0)
        }
    }
}
