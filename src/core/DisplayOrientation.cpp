/*
 * Translates the orientation between enum, stored word and scene number, and keeps the settings
 * store in step with the member. The constructor reads the stored word once. Later changes are
 * written to the store before orientationChanged is emitted, so a listener finds both already
 * updated.
 */
#include "DisplayOrientation.h"

#include <QSettings>

namespace {

constexpr const char *kHeadUp = "head-up";
constexpr const char *kNorthUp = "north-up";

} // namespace

QString DisplayOrientation::word(Orientation orientation)
{
    return QLatin1String(orientation == Orientation::NorthUp ? kNorthUp : kHeadUp);
}

std::optional<DisplayOrientation::Orientation> DisplayOrientation::fromWord(const QString &word)
{
    if (word == QLatin1String(kHeadUp))
        return Orientation::HeadUp;
    if (word == QLatin1String(kNorthUp))
        return Orientation::NorthUp;
    return std::nullopt;
}

std::optional<DisplayOrientation::Orientation> DisplayOrientation::fromNumber(int number)
{
    // Matching the cases instead of casting keeps a number such as 2 from becoming an Orientation
    // without a name.
    switch (number) {
    case int(Orientation::HeadUp):
        return Orientation::HeadUp;
    case int(Orientation::NorthUp):
        return Orientation::NorthUp;
    }
    return std::nullopt;
}

DisplayOrientation::DisplayOrientation(QObject *parent)
    : QObject(parent)
{
    const QString stored = QSettings().value(QLatin1String(kSettingKey)).toString();
    m_orientation = fromWord(stored).value_or(Orientation::HeadUp);
}

void DisplayOrientation::setOrientation(int orientation)
{
    const auto chosen = fromNumber(orientation);
    // Choosing the current orientation again neither writes the settings nor notifies.
    if (!chosen || *chosen == m_orientation)
        return;
    m_orientation = *chosen;
    QSettings().setValue(QLatin1String(kSettingKey), word(m_orientation));
    emit orientationChanged();
}
