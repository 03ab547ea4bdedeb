#pragma once

#include "NavReading.h"
#include "NavSidecarLine.h"

#include <QMetaType>
#include <QVector>

// One input of a navigation source as it crosses to the GUI thread: the
// line the sidecar keeps (receive time in UTC ms, source, bytes) and what
// the input says.
struct NavInput {
    NavSidecarLine line;
    NavReading reading;
};

Q_DECLARE_METATYPE(NavInput)
Q_DECLARE_METATYPE(QVector<NavInput>)
