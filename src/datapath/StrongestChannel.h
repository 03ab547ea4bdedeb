#pragma once

#include <cstdint>

// The channel of a channel-data frame (kind 1) with the most energy over 100
// rows: from the first row when the frame has at most 200 rows, else from
// the middle row (rows / 2). `bytes` holds rows x channels 8-bit values,
// row by row; only rows the frame has are summed.
namespace StrongestChannel {

constexpr int kSummedRows = 100;

// The first channel with the largest sum; 0 when every sum is 0 or there is
// no channel.
int fFindStrongestChannel(const uint8_t *bytes, int rows, int channels);

} // namespace StrongestChannel
