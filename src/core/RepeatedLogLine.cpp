/*
 * Throttles a repeated line by counting occurrences and releasing one when the interval has
 * passed.
 */
#include "RepeatedLogLine.h"

#include <QDebug>

std::optional<QString> RepeatedLogLine::occur(const QString &text, Clock::time_point now)
{
    ++m_unwritten;
    if (m_lastWritten && now - *m_lastWritten < m_interval)
        return std::nullopt;
    const bool first = !m_lastWritten;
    m_lastWritten = now;
    // The count includes this occurrence: after 41 held back, the line says 42.
    const uint64_t count = m_unwritten;
    m_unwritten = 0;
    if (first || count == 1)
        return text;
    return QStringLiteral("%1（%2 次）").arg(text).arg(count);
}

void RepeatedLogLine::log(const QString &text)
{
    if (const auto line = occur(text))
        qDebug().noquote() << *line;
}
