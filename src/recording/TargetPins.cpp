/*
 * Serves a vector of pins to views as a flat list model and applies the user's edits to it.
 * Inserting, removing and replacing rows run between the model's begin and end calls, and the
 * count and edit signals follow once the vector is settled. Dropping, retexting and removing end
 * with edited(), the cue for a listener to store the pins; setPins() leaves it out, so pins just
 * read from a file are not written straight back.
 */
#include "TargetPins.h"

#include "BookmarkFile.h"

#include <QDateTime>

#include <algorithm>
#include <limits>

TargetPins::TargetPins(QObject *parent)
    : QAbstractListModel(parent)
{
}

int TargetPins::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row of this list, and rows have no children.
    return parent.isValid() ? 0 : int(m_pins.size());
}

QVariant TargetPins::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_pins.size()))
        return {};
    const TargetPin &pin = m_pins[std::size_t(index.row())];
    switch (role) {
    case NumberRole:
        return pin.number;
    case LatitudeRole:
        return pin.latitude;
    case LongitudeRole:
        return pin.longitude;
    case TimeMsRole:
        // A double: QML numbers hold every millisecond time exactly.
        return double(pin.timeMs);
    case TextRole:
    case Qt::DisplayRole:
        return pin.text;
    default:
        return {};
    }
}

QHash<int, QByteArray> TargetPins::roleNames() const
{
    return { { NumberRole, "number" }, { LatitudeRole, "latitude" }, { LongitudeRole, "longitude" },
        { TimeMsRole, "timeMs" }, { TextRole, "text" } };
}

void TargetPins::setPins(const std::vector<TargetPin> &pins)
{
    const int before = count();
    beginResetModel();
    m_pins = pins;
    endResetModel();
    if (count() != before)
        emit countChanged();
}

int TargetPins::drop(double latitude, double longitude, qint64 timeMs)
{
    // The sign is tested here because the time is cast to unsigned below, where -1 would become a
    // huge value.
    if (!TargetPin::isPlace(latitude, longitude) || timeMs < 0 || count() >= BookmarkFile::kMaxPins)
        return 0;
    // Numbering follows the highest number standing, not the count: with pins 1 and 3 left the
    // next is 4, and once 3 is removed too it is 2.
    int highest = 0;
    for (const TargetPin &p : m_pins)
        highest = std::max(highest, p.number);
    if (highest == std::numeric_limits<int>::max())
        return 0;
    TargetPin pin;
    pin.number = highest + 1;
    pin.latitude = latitude;
    pin.longitude = longitude;
    pin.timeMs = uint64_t(timeMs);
    beginInsertRows(QModelIndex(), count(), count());
    m_pins.push_back(pin);
    endInsertRows();
    emit countChanged();
    emit edited();
    return pin.number;
}

int TargetPins::dropNow(double latitude, double longitude)
{
    return drop(latitude, longitude, QDateTime::currentMSecsSinceEpoch());
}

bool TargetPins::setText(int row, const QString &text)
{
    if (row < 0 || row >= count())
        return false;
    const QString cleaned = BookmarkFile::cleanText(text);
    TargetPin &pin = m_pins[std::size_t(row)];
    // Text that is equal after cleaning counts as success but sends no edited(), so nothing is
    // stored again.
    if (pin.text == cleaned)
        return true;
    pin.text = cleaned;
    const QModelIndex at = index(row);
    emit dataChanged(at, at, { TextRole, Qt::DisplayRole });
    emit edited();
    return true;
}

bool TargetPins::remove(int row)
{
    if (row < 0 || row >= count())
        return false;
    beginRemoveRows(QModelIndex(), row, row);
    m_pins.erase(m_pins.begin() + row);
    endRemoveRows();
    emit countChanged();
    emit edited();
    return true;
}
