#pragma once

#include <cstdint>

// Running totals of what the data link delivered and lost, from the socket to
// the ring's readers. Differences of two readings give the figures of a span.
struct LinkHealthCounts {
    uint64_t datagrams = 0; // received, refused ones included
    uint64_t bytes = 0;
    uint64_t kernelDrops = 0; // dropped by the kernel, the socket buffer being full
    uint64_t refusedOversize = 0; // longer than a packet slot
    uint64_t refusedShort = 0; // shorter than a packet header
    uint64_t refusedBadHeader = 0; // a header the frame assembler cannot use
    uint64_t framesCompleted = 0; // every packet arrived
    uint64_t framesIncomplete = 0; // some or all packets missing
    uint64_t packetsExpected = 0; // packets the closed frames announced
    uint64_t packetsMissing = 0;
    uint64_t framesSkipped = 0; // dropped by processing to catch up with the ring
    uint64_t processingOverruns = 0; // ring slots overwritten before processing took them
    uint64_t recorderOverruns = 0; // the same for the recorder
    // From an address other than the connected head's; not counted in datagrams.
    uint64_t refusedForeign = 0;
    uint64_t framesFormed = 0; // pictures of frames processing handed to the scene
    uint64_t framesDrawn = 0; // of those, presented on the screen
    uint64_t framesDrawSkipped = 0; // replaced before the scene drew them, or window hidden

    LinkHealthCounts operator-(const LinkHealthCounts &o) const
    {
        LinkHealthCounts d;
        d.datagrams = datagrams - o.datagrams;
        d.bytes = bytes - o.bytes;
        d.kernelDrops = kernelDrops - o.kernelDrops;
        d.refusedOversize = refusedOversize - o.refusedOversize;
        d.refusedShort = refusedShort - o.refusedShort;
        d.refusedBadHeader = refusedBadHeader - o.refusedBadHeader;
        d.framesCompleted = framesCompleted - o.framesCompleted;
        d.framesIncomplete = framesIncomplete - o.framesIncomplete;
        d.packetsExpected = packetsExpected - o.packetsExpected;
        d.packetsMissing = packetsMissing - o.packetsMissing;
        d.framesSkipped = framesSkipped - o.framesSkipped;
        d.refusedForeign = refusedForeign - o.refusedForeign;
        d.framesFormed = framesFormed - o.framesFormed;
        d.framesDrawn = framesDrawn - o.framesDrawn;
        d.framesDrawSkipped = framesDrawSkipped - o.framesDrawSkipped;
        // The recorder's count restarts with every recording.
        d.processingOverruns = processingOverruns >= o.processingOverruns
            ? processingOverruns - o.processingOverruns
            : processingOverruns;
        d.recorderOverruns = recorderOverruns >= o.recorderOverruns
            ? recorderOverruns - o.recorderOverruns
            : recorderOverruns;
        return d;
    }

    uint64_t refused() const { return refusedOversize + refusedShort + refusedBadHeader; }

    bool anythingLost() const
    {
        return kernelDrops || refused() || framesIncomplete || packetsMissing || framesSkipped
            || processingOverruns || recorderOverruns || refusedForeign;
    }
};
