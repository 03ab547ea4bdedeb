#pragma once

// The two clocks of the head: scene time (seconds since the head started,
// steady, drives everything that moves) and system time for time stamps.

#include <chrono>
#include <cstdint>

class SimClock
{
public:
    SimClock()
        : m_start(std::chrono::steady_clock::now())
    {
    }
    double sceneSeconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }
    static int64_t systemMs()
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }

private:
    std::chrono::steady_clock::time_point m_start;
};
