/*
 * Looks up a command code; `all` matches without a search.
 */
#include "SimConfig.h"

#include <algorithm>

bool CodeSet::contains(uint8_t code) const
{
    return all || std::find(codes.begin(), codes.end(), code) != codes.end();
}
