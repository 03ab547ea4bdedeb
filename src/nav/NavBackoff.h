#pragma once

#include <cstdint>

// The waits between attempts to open a navigation source that failed or
// broke: half a second, doubling up to half a minute, back to the start
// once the source has delivered again, so a source that accepts and drops
// at once is not hammered.
class NavBackoff {
public:
    static constexpr int64_t kFirstMs = 500;
    static constexpr int64_t kLongestMs = 30000;

    // The wait before the next attempt; each call doubles the one after.
    int64_t next();
    void reset() { m_nextMs = kFirstMs; }

private:
    int64_t m_nextMs = kFirstMs;
};
