#include "NmeaLineSplitter.h"

bool NmeaLineSplitter::take(char c)
{
    const bool lineEnd = c == '\r' || c == '\n';
    if (c == '$') {
        // A new start mid-sentence: the unfinished one is lost, not joined.
        m_state = State::InLine;
        m_line[0] = c;
        m_length = 1;
        return false;
    }
    switch (m_state) {
    case State::Between:
        return false;
    case State::Skipping:
        if (lineEnd)
            m_state = State::Between;
        return false;
    case State::InLine:
        if (lineEnd) {
            m_state = State::Between;
            return true;
        }
        // The line end's two characters count toward the limit.
        if (m_length + 1 > kMaxLineLength - 2) {
            ++m_overlong;
            m_state = State::Skipping;
            return false;
        }
        m_line[m_length++] = c;
        return false;
    }
    return false;
}
