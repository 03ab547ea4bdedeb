#pragma once

#include "TargetPin.h"

#include <QAbstractListModel>

#include <vector>

// The pins of the window, in the order dropped, for the scene's list and its
// overlay. Roles: number, latitude, longitude, timeMs, text. Numbers go on
// from the highest there is, so a number is never given twice while it
// stands in the list. `edited` tells the user's changes (drop, text,
// removal) from pins replaced as a whole (a recording's pins read back).
class TargetPins : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { NumberRole = Qt::UserRole + 1, LatitudeRole, LongitudeRole, TimeMsRole, TextRole };

    explicit TargetPins(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_pins.size()); }
    const std::vector<TargetPin> &pins() const { return m_pins; }
    void setPins(const std::vector<TargetPin> &pins);

    // A pin at a place on the earth, dropped at `timeMs` (UTC); its number,
    // or 0 when the place is not one (out of range, not a number) or the
    // list is full.
    int drop(double latitude, double longitude, qint64 timeMs);
    // The same, dropped now.
    Q_INVOKABLE int dropNow(double latitude, double longitude);
    // The text of the pin in `row`, cleaned as the file keeps it.
    Q_INVOKABLE bool setText(int row, const QString &text);
    Q_INVOKABLE bool remove(int row);

signals:
    void countChanged();
    void edited();

private:
    std::vector<TargetPin> m_pins;
};
