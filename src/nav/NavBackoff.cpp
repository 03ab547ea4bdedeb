/*
 * Returns the stored wait and doubles it for next time: 500, 1000 and so on to 16000, then 30000,
 * as 32000 is capped.
 */
#include "NavBackoff.h"

#include <algorithm>

int64_t NavBackoff::next()
{
    const int64_t wait = m_nextMs;
    m_nextMs = std::min(kLongestMs, m_nextMs * 2);
    return wait;
}
