/*
 * Keeps one entry per slot, in the order the slots were last set: recording a slot again drops its
 * old entry and appends the new one.
 */
#include "OperatorSettings.h"

#include <algorithm>

void OperatorSettings::remember(const QString &slot, const QStringList &arguments)
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                        [&slot](const Entry &e) { return e.slot == slot; }),
        m_entries.end());
    m_entries.push_back({ slot, arguments });
}

std::optional<QStringList> OperatorSettings::value(const QString &slot) const
{
    for (const Entry &e : m_entries)
        if (e.slot == slot)
            return e.arguments;
    return std::nullopt;
}
