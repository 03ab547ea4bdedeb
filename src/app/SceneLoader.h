#pragma once

#include <QUrl>

class QObject;
class QQmlComponent;
class QQmlContext;

// Creates the root object of the main scene and logs the component's error
// list. Without a root object there is no window to close and nothing to
// wire, so the caller ends the process instead of idling on the data port.
namespace SceneLoader {

// The root object, or nullptr once the errors have been logged as a failure.
QObject *createRoot(QQmlComponent &component, QQmlContext *context);

} // namespace SceneLoader
