#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What the operator set on the head during this run, as the command layer
// took it: each setting's last accepted arguments, in the order they were
// last set, and whether the operator had the head started and transmitting.
// A head that restarts has forgotten all of it; this is what it is told again.
class OperatorSettings {
public:
    struct Entry {
        QString slot; // the command layer's slot that sends it
        QStringList arguments;
    };

    // Records `slot` with its arguments; a setting set again moves to the end,
    // so that replaying the entries in order ends in the same state.
    void remember(const QString &slot, const QStringList &arguments);
    std::optional<QStringList> value(const QString &slot) const;
    const std::vector<Entry> &entries() const { return m_entries; }

    void setStarted(bool started) { m_started = started; }
    bool started() const { return m_started; }
    // 0 while the transmitter is off, else the power (255 automatic).
    void setTransmitPower(int power) { m_transmitPower = power; }
    int transmitPower() const { return m_transmitPower; }

private:
    std::vector<Entry> m_entries;
    bool m_started = false;
    int m_transmitPower = 0;
};
