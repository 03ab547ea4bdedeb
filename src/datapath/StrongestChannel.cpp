#include "StrongestChannel.h"

#include <cstddef>

namespace StrongestChannel {

int fFindStrongestChannel(const uint8_t *bytes, int rows, int channels)
{
    if (!bytes || rows <= 0 || channels <= 0)
        return 0;
    const std::size_t n = std::size_t(channels);
    const std::size_t total = std::size_t(rows) * n;
    // The middle row, whole: starting half a row in (an odd row count)
    // would credit each channel with another channel's values.
    const std::size_t start = rows <= 200 ? 0 : std::size_t(rows / 2) * n;
    int best = 0;
    uint64_t bestSum = 0;
    for (std::size_t j = 0; j < n; ++j) {
        uint64_t sum = 0;
        for (std::size_t k = 0; k < kSummedRows; ++k) {
            const std::size_t at = start + j + k * n;
            if (at >= total)
                break;
            sum += bytes[at];
        }
        if (sum > bestSum) {
            bestSum = sum;
            best = int(j);
        }
    }
    return best;
}

} // namespace StrongestChannel
