#pragma once

#include "InformationCenter.h"

#include <QMetaObject>

#include <utility>

// The one way for a worker thread to change the state hub: the change runs in
// the hub's (GUI) thread, after the changes the same worker posted before it,
// so no hub property is ever written from two threads. Capture values by copy,
// never references to the worker's own state:
//
//     postToHub(m_hub, [ratio](InformationCenter &hub) { hub.setScreenActualRatio(ratio); });
//     postToHub(m_hub, [text](InformationCenter &hub) { emit hub.sigTipsCMD(text); });
//
// Called from the GUI thread itself, the change runs at once. A change posted
// while the hub is being destroyed is dropped.
template<typename Change>
void postToHub(InformationCenter &hub, Change &&change)
{
    QMetaObject::invokeMethod(
        &hub, [&hub, change = std::forward<Change>(change)]() mutable { change(hub); },
        Qt::AutoConnection);
}
