#pragma once

// Measures the data stream: the head streams frames back to back to a
// receiver on loopback for a while, and the rates are reported.

#include "SimConfig.h"

#include <QString>

namespace StreamBench {

struct Result
{
    double seconds = 0;
    uint64_t frames = 0, datagrams = 0, bytes = 0;
    uint64_t received = 0;   // datagrams the loopback receiver got
    double senderCpu = 0;    // CPU seconds of the stream thread
    QString summary() const;
};

// Runs with the configuration's frame format and initial settings.
Result run(SimConfig config);

} // namespace StreamBench
