/*
 * Carries the source list between the panel's line, the settings and the NavControl that uses it.
 * problem() and apply() both run parse(), so apply() does not depend on problem() having been
 * called first. text() shows what the control reports, not what the settings hold, so the two can
 * differ.
 */
#include "NavSourceList.h"

#include "NavControl.h"

#include <QSettings>

namespace {

const char *const kSourcesKey = "Navigation/sources";

QString joined(const QVector<NavSourceAddress> &sources)
{
    QStringList parts;
    for (const NavSourceAddress &s : sources)
        parts << s.toString();
    return parts.join(QStringLiteral(", "));
}

} // namespace

NavSourceList::NavSourceList(NavControl &control, QObject *parent)
    : QObject(parent)
    , m_control(control)
{
}

std::optional<QVector<NavSourceAddress>> NavSourceList::parse(const QString &line, QString *error)
{
    QVector<NavSourceAddress> sources;
    const QStringList parts = line.split(QLatin1Char(','));
    for (const QString &part : parts) {
        const QString text = part.trimmed();
        if (text.isEmpty())
            continue;
        QString why;
        const auto address = NavSourceAddress::parse(text, &why);
        if (!address) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(text, why);
            return std::nullopt;
        }
        // Repeats are dropped before the limit is checked, so nine entries of which two are equal
        // still pass as eight sources.
        if (sources.contains(*address))
            continue;
        if (sources.size() == kMaxSources) {
            if (error)
                *error = QStringLiteral("at most %1 sources").arg(kMaxSources);
            return std::nullopt;
        }
        sources << *address;
    }
    return sources;
}

QVector<NavSourceAddress> NavSourceList::stored()
{
    QVector<NavSourceAddress> sources;
    const QStringList kept = QSettings().value(QLatin1String(kSourcesKey)).toStringList();
    for (const QString &text : kept) {
        const auto address = NavSourceAddress::parse(text);
        // More lenient than parse(): a bad, repeated or surplus entry is dropped and the others
        // are kept, where a typed line would fail as a whole for a bad or surplus one.
        if (address && !sources.contains(*address) && sources.size() < kMaxSources)
            sources << *address;
    }
    return sources;
}

QString NavSourceList::text() const
{
    return joined(m_control.sources());
}

QString NavSourceList::problem(const QString &line) const
{
    QString error;
    return parse(line, &error) ? QString() : error;
}

bool NavSourceList::apply(const QString &line)
{
    const auto sources = parse(line);
    if (!sources)
        return false;
    // Keeps the canonical texts, not the typed line: "nmea-serial:/dev/ttyS0" is stored with
    // ":4800" at its end. An empty line stores an empty list.
    QStringList kept;
    for (const NavSourceAddress &s : *sources)
        kept << s.toString();
    QSettings().setValue(QLatin1String(kSourcesKey), kept);
    m_control.useSources(*sources);
    // Comes after useSources() because listeners read text(), which asks the control.
    emit textChanged();
    return true;
}
