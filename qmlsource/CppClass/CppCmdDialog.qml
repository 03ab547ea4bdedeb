import CmdDialog.module 1.0

// The scene's command layer; its signals are wired to the panels here.
CmdDialog {
}
