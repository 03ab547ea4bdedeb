/*
 * Copies the counters one by one into a plain struct; writers may add between two loads, so
 * related figures such as expected and missing packets can stem from slightly different moments.
 */
#include "LinkHealth.h"

LinkHealthCounts LinkHealth::counts() const
{
    LinkHealthCounts c;
    c.datagrams = value(Datagrams);
    c.bytes = value(Bytes);
    c.kernelDrops = value(KernelDrops);
    c.refusedOversize = value(RefusedOversize);
    c.refusedShort = value(RefusedShort);
    c.refusedBadHeader = value(RefusedBadHeader);
    c.framesCompleted = value(FramesCompleted);
    c.framesIncomplete = value(FramesIncomplete);
    c.packetsExpected = value(PacketsExpected);
    c.packetsMissing = value(PacketsMissing);
    c.framesSkipped = value(FramesSkipped);
    c.refusedForeign = value(RefusedForeign);
    return c;
}
