#pragma once

// The command line of sonar-sim: every setting of SimConfig as an option,
// checked against what the head can send.

#include "SimConfig.h"

#include <QString>
#include <QStringList>

class SimOptions
{
public:
    enum Outcome { Run, ShowHelp, ShowVersion, Error };

    // Fills `config`; on Error, `message` says what is wrong, on ShowHelp it holds the help text.
    static Outcome parse(const QStringList &arguments, SimConfig &config, QString &message,
                         QString *snapshotPath = nullptr);
};
