#pragma once

#include "NavSourceAddress.h"

#include <QObject>
#include <QVector>

#include <optional>

class NavControl;

// The navigation sources as the settings panel edits them: one line of
// sources in the command line's own forms, separated by commas
// ("nmea-udp:10110, mavlink-udp:14550"), judged by the same rule as
// --nav, applied at once and kept in the settings ("Navigation/sources").
// Sources given on the command line are used for that run instead of the
// kept ones, and are not kept until the panel applies a line.
class NavSourceList : public QObject {
    Q_OBJECT
    // The sources read now, as a line the panel shows and edits.
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    static constexpr int kMaxSources = 8;

    NavSourceList(NavControl &control, QObject *parent = nullptr);

    // The sources of a line, or nothing with the reason in `error`. An
    // empty line is no source.
    static std::optional<QVector<NavSourceAddress>> parse(
        const QString &line, QString *error = nullptr);
    // The kept sources; a damaged entry in the store is passed over.
    static QVector<NavSourceAddress> stored();

    QString text() const;
    // Why `line` cannot be applied, or "".
    Q_INVOKABLE QString problem(const QString &line) const;
    // Reads the line's sources from now on and keeps them; false (nothing
    // changed) when the line breaks the rule.
    Q_INVOKABLE bool apply(const QString &line);

signals:
    void textChanged();

private:
    NavControl &m_control;
};
