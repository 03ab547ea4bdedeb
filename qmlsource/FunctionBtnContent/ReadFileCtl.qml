pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import "../MyStyle"
import "../PublicFunction.js" as PublicFunction

// The playback bar: a frame slider over play/pause, frame steps and the
// speed. It talks to playback only through the hub's signals; playback
// answers with the current frame. The keyboard works the same while it shows.
Rectangle {
    id: c_readFileCtl
    // The index of the last frame; below 0 the file holds no frames.
    property int totalFrame: 100
    property int m_currentFrame: 0
    property bool m_pause: false
    property real m_speed: 1
    // Share of the file indexed so far; 1 once the frames are known.
    property real m_indexProgress: 1
    property var m_hub: null
    // Mark in / out, bookmarks and the clip export (PlaybackMarks).
    property var m_marks: null
    // Keys work while a file plays, also with the bar hidden.
    readonly property bool m_active: m_hub ? m_hub.isReadingFile : false

    readonly property bool m_hasFrames: totalFrame >= 0 && m_indexProgress >= 1
    readonly property bool m_canMark: m_active && m_hasFrames && m_marks !== null
    // A bookmark can also be set live, while recording.
    readonly property bool m_canBookmark: m_marks !== null
        && (m_canMark || (m_hub !== null && m_hub.isSavingFile === true))
    readonly property var m_speeds: [0.25, 0.5, 1, 2, 4]
    readonly property var m_speedIcons: ["quarter-speed.svg", "half-speed.svg", "normal-speed.svg",
        "double-speed.svg", "quadruple-speed.svg"]

    color: "#001d41"
    opacity: 0.65
    z: 998

    // The clip goes into the folder the dialog showed, with the chosen
    // format's suffix unless the name ends in ".DB" or ".mp4" already.
    function f_exportClipTo(inFolder, inFile, inFilterIndex) {
        var url = c_saveFileName.resolve(inFolder, inFile, ["DB", "mp4"], inFilterIndex)
        if (url !== "")
            m_marks.exportClip(url)
    }

    function setSliderLength(n) {
        totalFrame = Number(n)
        m_indexProgress = 1
    }
    function f_setCurrentFrame(n) {
        m_currentFrame = Number(n)
        if (!c_slider.pressed)
            c_slider.value = m_currentFrame
    }
    function f_setIndexProgress(p) {
        m_indexProgress = p
    }
    // A new file: nothing is known of it until it is indexed.
    function f_startFile() {
        m_indexProgress = 0
        m_currentFrame = 0
        c_slider.value = 0
    }
    function f_pauseOrNot() {
        if (m_pause)
            f_play()
        else
            f_pause()
    }
    function f_play() {
        m_pause = false
        m_hub.sigPause(false)
    }
    function f_pause() {
        m_pause = true
        m_hub.sigPause(true)
    }
    function f_goto(inFrame) {
        if (!m_hasFrames)
            return
        m_pause = true
        m_hub.sigPause(true)
        m_hub.sigGotoFrame(inFrame)
    }
    function f_step(inDelta) {
        f_goto(Math.round(c_slider.value) + inDelta)
    }
    function f_setSpeedIndex(inIndex) {
        var i = Math.max(0, Math.min(m_speeds.length - 1, inIndex))
        m_speed = m_speeds[i]
        m_hub.sigReadFileRate(m_speed)
    }
    function f_close() {
        m_hub.sigStopReadFile()
    }
    function f_markIn() {
        if (m_canMark)
            m_marks.setMarkIn()
    }
    function f_markOut() {
        if (m_canMark)
            m_marks.setMarkOut()
    }
    // The frame is taken when asked; its text may follow.
    function f_bookmark() {
        if (!m_canBookmark || !m_marks.holdBookmarkFrame())
            return
        c_bookmarkText.text = ""
        c_bookmarkPopup.open()
    }
    function f_addBookmark(inText) {
        c_bookmarkPopup.close()
        m_marks.addBookmark(inText)
    }
    function f_jumpBookmark(inDelta) {
        if (!m_canMark)
            return
        var frame = inDelta < 0 ? m_marks.previousBookmark() : m_marks.nextBookmark()
        if (frame >= 0)
            f_goto(frame)
    }
    function f_exportClip() {
        if (!m_canMark || m_marks.exporting)
            return
        // The clip goes beside its recording unless the user picks another folder.
        if (m_marks.recordingFolder)
            c_clipDialog.currentFolder = m_marks.recordingFolder()
        c_clipDialog.open()
    }
    readonly property real m_trackLeft: c_slider.x
    readonly property real m_trackMiddle: c_slider.y + c_slider.height / 2
    // Where frame n lies on the slider's track.
    function f_trackX(inFrame) {
        return c_slider.leftPadding + (totalFrame > 0 ? inFrame / totalFrame : 0) * c_slider.availableWidth
    }
    function f_nextSpeed() {
        // From the fastest back to the slowest.
        f_setSpeedIndex((m_speeds.indexOf(m_speed) + 1) % m_speeds.length)
    }
    function f_speedStep(inDelta) {
        f_setSpeedIndex(m_speeds.indexOf(m_speed) + inDelta)
    }

    Slider {
        id: c_slider
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        height: parent.height * 0.4
        from: 0
        to: Math.max(0, c_readFileCtl.totalFrame)
        stepSize: 1
        snapMode: Slider.SnapAlways
        enabled: c_readFileCtl.m_hasFrames
        focusPolicy: Qt.NoFocus
        onMoved: c_readFileCtl.f_goto(Math.round(value))

        background: Rectangle {
            x: c_slider.leftPadding
            y: c_slider.topPadding + c_slider.availableHeight / 2 - height / 2
            width: c_slider.availableWidth
            height: 4
            radius: 2
            color: "#bdbebf"
            Rectangle {
                width: c_slider.visualPosition * parent.width
                height: parent.height
                radius: 2
                color: "#21be2b"
            }
            // The clip between mark in and mark out (either end open: the file's end).
            Rectangle {
                objectName: "c_clipBand"
                readonly property int m_in: c_readFileCtl.m_marks ? c_readFileCtl.m_marks.markIn : -1
                readonly property int m_out: c_readFileCtl.m_marks ? c_readFileCtl.m_marks.markOut : -1
                visible: m_in >= 0 || m_out >= 0
                x: c_readFileCtl.f_trackX(Math.max(0, m_in)) - c_slider.leftPadding
                width: c_readFileCtl.f_trackX(m_out >= 0 ? m_out : c_readFileCtl.totalFrame) - c_slider.leftPadding - x
                y: -3
                height: parent.height + 6
                color: "#4fc3f7"
                opacity: 0.6
            }
        }
        handle: Rectangle {
            x: c_slider.leftPadding + c_slider.visualPosition * (c_slider.availableWidth - width)
            y: c_slider.topPadding + c_slider.availableHeight / 2 - height / 2
            width: 10
            height: 10
            radius: 5
            color: c_slider.pressed ? "#f0f0f0" : "#f6f6f6"
            border.color: "#bdbebf"
            Image {
                anchors.bottom: parent.top
                anchors.horizontalCenter: parent.horizontalCenter
                width: 40
                height: 18
                source: "../image/tips.svg"
                visible: c_readFileCtl.m_hasFrames
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 1
                    text: Math.round(c_slider.value) + 1
                    color: "white"
                    font.pixelSize: 11
                }
            }
        }
    }

    // A tick over the track for each bookmark.
    Repeater {
        objectName: "c_bookmarkTicks"
        model: c_readFileCtl.m_marks && c_readFileCtl.m_hasFrames ? c_readFileCtl.m_marks.bookmarkFrames : []
        Rectangle {
            required property int modelData
            x: c_readFileCtl.m_trackLeft + c_readFileCtl.f_trackX(modelData) - width / 2
            y: c_readFileCtl.m_trackMiddle - 9
            width: 3
            height: 8
            color: "#f5c542"
        }
    }

    Row {
        id: c_buttons
        anchors.top: c_slider.bottom
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: 4
        spacing: 12

        IconBtnStyle {
            id: c_lastBtn
            height: parent.height
            enabled: c_readFileCtl.m_pause && c_readFileCtl.m_hasFrames
            opacity: 1
            m_icon: enabled ? "../image/lastFrame.svg" : "../image/lastFrameGray.svg"
            m_toolTip: qsTr("上一帧") + " (←)"
            onClicked: c_readFileCtl.f_step(-1)
        }
        IconBtnStyle {
            id: c_playBtn
            height: parent.height
            visible: c_readFileCtl.m_pause
            m_icon: "../image/replayStart.svg"
            m_toolTip: qsTr("播放") + " (Space)"
            onClicked: c_readFileCtl.f_play()
        }
        IconBtnStyle {
            id: c_pauseBtn
            height: parent.height
            visible: !c_readFileCtl.m_pause
            m_icon: "../image/replayStop.svg"
            m_toolTip: qsTr("暂停") + " (Space)"
            onClicked: c_readFileCtl.f_pause()
        }
        IconBtnStyle {
            id: c_nextBtn
            height: parent.height
            enabled: c_readFileCtl.m_pause && c_readFileCtl.m_hasFrames
            opacity: 1
            m_icon: enabled ? "../image/nextFrame.svg" : "../image/nextFrameGray.svg"
            m_toolTip: qsTr("下一帧") + " (→)"
            onClicked: c_readFileCtl.f_step(1)
        }
        IconBtnStyle {
            id: c_speedBtn
            height: parent.height
            m_icon: "../image/" + c_readFileCtl.m_speedIcons[Math.max(0, c_readFileCtl.m_speeds.indexOf(c_readFileCtl.m_speed))]
            m_toolTip: qsTr("倍速") + " (↑ ↓)"
            onClicked: c_readFileCtl.f_nextSpeed()
        }
        IconBtnStyle {
            height: parent.height
            enabled: c_readFileCtl.m_canMark
            m_icon: "../image/markIn.svg"
            m_toolTip: qsTr("入点") + " (I)"
            onClicked: c_readFileCtl.f_markIn()
        }
        IconBtnStyle {
            height: parent.height
            enabled: c_readFileCtl.m_canMark
            m_icon: "../image/markOut.svg"
            m_toolTip: qsTr("出点") + " (O)"
            onClicked: c_readFileCtl.f_markOut()
        }
        IconBtnStyle {
            height: parent.height
            enabled: c_readFileCtl.m_canBookmark
            m_icon: "../image/bookmark.svg"
            m_toolTip: qsTr("添加书签") + " (B, [ ])"
            onClicked: c_readFileCtl.f_bookmark()
        }
        IconBtnStyle {
            height: parent.height
            enabled: c_readFileCtl.m_canMark && !c_readFileCtl.m_marks.exporting
            m_icon: "../image/exportClip.svg"
            m_toolTip: qsTr("导出片段")
            onClicked: c_readFileCtl.f_exportClip()
        }
    }

    Text {
        objectName: "c_clipText"
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: c_buttons.verticalCenter
        visible: c_readFileCtl.m_marks !== null && c_readFileCtl.m_marks.exporting
        color: "white"
        font.pixelSize: Math.max(12, c_buttons.height * 0.45)
        text: visible ? qsTr("导出片段") + " " + Math.floor(c_readFileCtl.m_marks.exportProgress * 100) + "%" : ""
    }

    Popup {
        id: c_bookmarkPopup
        objectName: "c_bookmarkPopup"
        parent: Overlay.overlay
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? (parent.height - height) / 2 : 0
        modal: true
        focus: true
        padding: 12
        onOpened: c_bookmarkText.forceActiveFocus()
        background: Rectangle {
            color: "#d0e5ff"
            border.color: "#d9eaff"
            border.width: 2
        }
        Column {
            spacing: 8
            Text {
                text: qsTr("书签说明（可留空）")
                color: "#004c65"
            }
            TextField {
                id: c_bookmarkText
                objectName: "c_bookmarkText"
                width: 260
                maximumLength: 200
                onAccepted: c_readFileCtl.f_addBookmark(text)
            }
            Row {
                spacing: 8
                Button {
                    text: qsTr("确定")
                    onClicked: c_readFileCtl.f_addBookmark(c_bookmarkText.text)
                }
                Button {
                    text: qsTr("取消")
                    onClicked: c_bookmarkPopup.close()
                }
            }
        }
    }

    FileDialog {
        id: c_clipDialog
        title: qsTr("导出片段")
        acceptLabel: qsTr("保存")
        rejectLabel: qsTr("取消")
        fileMode: FileDialog.SaveFile
        nameFilters: PublicFunction.f_dbNameFilters(qsTr("DB文件 (*.DB)")).concat([qsTr("MP4文件 (*.mp4)")])
        defaultSuffix: selectedNameFilter.index === 1 ? "mp4" : "DB"
        onAccepted: c_readFileCtl.f_exportClipTo(currentFolder, selectedFile, selectedNameFilter.index)
    }

    // Ends the playback, as the playback button does.
    IconBtnStyle {
        id: c_closeBtn
        objectName: "c_closeBtn"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.top: c_buttons.top
        anchors.bottom: c_buttons.bottom
        m_icon: "../image/replayClose.svg"
        m_toolTip: qsTr("停止回放") + " (Esc)"
        onClicked: c_readFileCtl.f_close()
    }

    // Current frame and frame count, counted from 1 as people count, or
    // what the bar is waiting for.
    Text {
        id: c_frameText
        objectName: "c_frameText"
        anchors.right: c_closeBtn.left
        anchors.rightMargin: 12
        anchors.verticalCenter: c_buttons.verticalCenter
        color: "white"
        font.pixelSize: Math.max(12, c_buttons.height * 0.45)
        text: c_readFileCtl.m_indexProgress < 1
              ? qsTr("索引中") + " " + Math.floor(c_readFileCtl.m_indexProgress * 100) + "%"
              : c_readFileCtl.totalFrame < 0 ? qsTr("文件中没有帧")
              : (Math.round(c_slider.value) + 1) + " / " + (c_readFileCtl.totalFrame + 1)
    }

    // Keys while a file plays; a focused text input keeps its own keys.
    Shortcut {
        sequence: "Space"
        enabled: c_readFileCtl.m_active
        onActivated: c_readFileCtl.f_pauseOrNot()
    }
    Shortcut {
        sequence: "Left"
        enabled: c_readFileCtl.m_active && c_readFileCtl.m_pause
        onActivated: c_readFileCtl.f_step(-1)
    }
    Shortcut {
        sequence: "Right"
        enabled: c_readFileCtl.m_active && c_readFileCtl.m_pause
        onActivated: c_readFileCtl.f_step(1)
    }
    Shortcut {
        sequence: "Up"
        enabled: c_readFileCtl.m_active
        onActivated: c_readFileCtl.f_speedStep(1)
    }
    Shortcut {
        sequence: "Down"
        enabled: c_readFileCtl.m_active
        onActivated: c_readFileCtl.f_speedStep(-1)
    }
    Shortcut {
        sequence: "Home"
        enabled: c_readFileCtl.m_active
        onActivated: c_readFileCtl.f_goto(0)
    }
    Shortcut {
        sequence: "Esc"
        enabled: c_readFileCtl.m_active && !c_bookmarkPopup.opened
        onActivated: c_readFileCtl.f_close()
    }
    Shortcut {
        sequence: "End"
        enabled: c_readFileCtl.m_active
        onActivated: c_readFileCtl.f_goto(c_readFileCtl.totalFrame)
    }
    // Marks and bookmarks; letters go to a focused text field instead.
    Shortcut {
        sequence: "I"
        enabled: c_readFileCtl.m_canMark
        onActivated: c_readFileCtl.f_markIn()
    }
    Shortcut {
        sequence: "O"
        enabled: c_readFileCtl.m_canMark
        onActivated: c_readFileCtl.f_markOut()
    }
    Shortcut {
        sequence: "B"
        enabled: c_readFileCtl.m_canBookmark && !c_bookmarkPopup.opened
        onActivated: c_readFileCtl.f_bookmark()
    }
    Shortcut {
        sequence: "["
        enabled: c_readFileCtl.m_canMark
        onActivated: c_readFileCtl.f_jumpBookmark(-1)
    }
    Shortcut {
        sequence: "]"
        enabled: c_readFileCtl.m_canMark
        onActivated: c_readFileCtl.f_jumpBookmark(1)
    }
}
