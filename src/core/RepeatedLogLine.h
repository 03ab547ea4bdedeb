#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>

// Keeps a log line that a noisy input can repeat thousands of times a second
// to at most one line a second: the first occurrence is written as it is,
// later ones are counted, and once a second has passed the next occurrence is
// written with the number of occurrences it stands for. One instance per line,
// used by one thread.
class RepeatedLogLine {
public:
    using Clock = std::chrono::steady_clock;

    explicit RepeatedLogLine(std::chrono::milliseconds interval = std::chrono::seconds(1))
        : m_interval(interval)
    {
    }

    // Records one occurrence of `text` at `now`; returns the line to write, if any.
    std::optional<QString> occur(const QString &text, Clock::time_point now = Clock::now());

    // Records one occurrence and writes the line, if due, to the debug log.
    void log(const QString &text);

private:
    const std::chrono::milliseconds m_interval;
    std::optional<Clock::time_point> m_lastWritten;
    uint64_t m_unwritten = 0; // occurrences since the last written line
};
