#pragma once

// Reads a fuzzer's input as a sequence of fields without ever reading past it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

class FuzzInput
{
public:
    FuzzInput(const uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}

    std::size_t remaining() const { return m_size - m_pos; }

    uint16_t u16()
    {
        uint16_t value = 0;
        const std::size_t n = std::min<std::size_t>(2, remaining());
        std::memcpy(&value, m_data + m_pos, n);
        m_pos += n;
        return value;
    }

    // Copies up to `count` bytes into out; returns how many were there.
    std::size_t bytes(uint8_t *out, std::size_t count)
    {
        const std::size_t n = std::min(count, remaining());
        std::memcpy(out, m_data + m_pos, n);
        m_pos += n;
        return n;
    }

private:
    const uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

#define FUZZ_CHECK(condition) \
    do { \
        if (!(condition)) \
            __builtin_trap(); \
    } while (0)
