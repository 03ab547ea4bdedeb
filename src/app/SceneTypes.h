#pragma once

// Registers the application types the scene instantiates, in the order the
// start-up registers them (CmdDialog, ShowImage, ScreenShot, IniInfo,
// InformationCenter, OpenCVCreateVideo, UdpCommandSender), each in a module
// of its own name with version 1.0.
void registerSceneTypes();
