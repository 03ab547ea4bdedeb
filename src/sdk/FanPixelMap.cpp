#include "FanPixelMap.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace KtForwardSDK {

namespace {

uint32_t toWeight(double fraction)
{
    // A fraction just below 1 must not round up to a whole sample.
    const double w = std::nearbyint(fraction * FanPixelMap::kWeightScale);
    return uint32_t(std::clamp(w, 0.0, FanPixelMap::kWeightScale - 1));
}

} // namespace

void FanPixelMap::reserve(std::size_t pixels)
{
    m_offsets.reserve(pixels);
    m_weights.reserve(pixels);
}

void FanPixelMap::clear(uint32_t stride)
{
    m_stride = stride;
    m_runs.clear();
    m_singles.clear();
    m_offsets.clear();
    m_weights.clear();
}

uint32_t FanPixelMap::packWeights(double beamFraction, double rangeFraction)
{
    return toWeight(beamFraction) | toWeight(rangeFraction) << 16;
}

bool FanPixelMap::add(
    std::size_t pixel, uint64_t offset, int64_t beamStep, double beamFraction, double rangeFraction)
{
    // Offsets stay within int32 so that gathers can index with them (16-bit
    // samples double them); the frame buffer is far smaller than that.
    constexpr uint64_t kLimit = std::numeric_limits<int32_t>::max() / 2 - 1;
    const int64_t second = int64_t(offset) + beamStep;
    if (offset + m_stride + 1 > kLimit || second < 0 || uint64_t(second) + m_stride + 1 > kLimit)
        return false;
    const uint32_t weights = packWeights(beamFraction, rangeFraction);
    if (beamStep != 1) {
        m_singles.push_back({ uint32_t(pixel), uint32_t(offset), int32_t(beamStep), weights });
        return true;
    }
    const uint32_t maxSample = uint32_t(offset + m_stride + 1);
    if (!m_runs.empty() && m_runs.back().pixel + m_runs.back().count == pixel) {
        Run &run = m_runs.back();
        ++run.count;
        run.maxSample = std::max(run.maxSample, maxSample);
    } else {
        m_runs.push_back({ uint32_t(pixel), 1, uint32_t(m_offsets.size()), maxSample });
    }
    m_offsets.push_back(uint32_t(offset));
    m_weights.push_back(weights);
    return true;
}

} // namespace KtForwardSDK
