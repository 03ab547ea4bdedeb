/*
 * Binds C++ classes to QML import names. It has to run before the main component is created,
 * because an import such as ShowImage.module 1.0 resolves only once its type is registered.
 */
#include "SceneTypes.h"

#include "core/InformationCenter.h"
#include "core/IniInfo.h"
#include "device/CmdDialog.h"
#include "device/UdpCommandSender.h"
#include "display/OpenCVCreateVideo.h"
#include "display/ScreenShot.h"
#include "display/ShowImage.h"

#include <QtQml/qqml.h>

void registerSceneTypes()
{
    qmlRegisterType<CmdDialog>("CmdDialog.module", 1, 0, "CmdDialog");
    qmlRegisterType<ShowImage>("ShowImage.module", 1, 0, "ShowImage");
    qmlRegisterType<ScreenShot>("ScreenShot.module", 1, 0, "ScreenShot");
    qmlRegisterType<IniInfo>("IniInfo.module", 1, 0, "IniInfo");
    qmlRegisterType<InformationCenter>("InformationCenter.module", 1, 0, "InformationCenter");
    qmlRegisterType<OpenCVCreateVideo>("OpenCVCreateVideo.module", 1, 0, "OpenCVCreateVideo");
    qmlRegisterType<UdpCommandSender>("UdpCommandSender.module", 1, 0, "UdpCommandSender");
}
