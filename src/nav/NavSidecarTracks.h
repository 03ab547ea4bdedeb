#pragma once

#include "NavTrack.h"

#include <QString>
#include <QStringList>

// The navigation inputs a recording kept in its sidecars ("run.DB.nav",
// "run_1.DB.nav", ... beside its record files), read by the parsers the
// live inputs go through and laid out as one NavTrack per protocol, on the
// inputs' receive times. A record file without a sidecar adds nothing; a
// file that is no sidecar, or damaged lines in one, are reported and
// otherwise passed over.
class NavSidecarTracks {
public:
    NavTrack nmea;
    NavTrack mavlink;
    // One English line per sidecar that could not be read or had damaged lines.
    QStringList warnings;

    static NavSidecarTracks read(const QStringList &recordPaths);
};
