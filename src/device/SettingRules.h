#pragma once

// The one validation rule of every typed setting: what kind of text it takes,
// its limits and unit, and the reason shown when a text breaks them. The
// settings panel, the sliders, the connection dialog and the command layer all
// ask this table, so that a value refused in one place is refused in all and
// nothing invalid is ever sent to the head.

#include <QString>

#include <limits>
#include <optional>

class SettingRules {
public:
    enum class Kind {
        Decimal, // a decimal number: sign and fraction allowed, no exponent
        Integer, // a whole number without sign
        Power, // 0 to 100, or 255 for automatic
        Address, // a unicast IPv4 address in dotted form
    };

    struct Rule {
        const char *key;
        Kind kind;
        double minimum;
        double maximum;
        bool minimumExclusive; // the minimum itself is refused
        const char *unit;
    };

    // The value a text stands for, or the reason it is refused.
    struct Check {
        std::optional<double> value;
        QString reason;
        bool ok() const { return value.has_value(); }
    };

    static constexpr double kUnbounded = std::numeric_limits<double>::infinity();
    // The range a head allows when it has not said (the range scale's end).
    static constexpr double kDefaultMaxRange = 150.0;

    // The rule of a key, or nothing for a key that has none.
    static const Rule *find(const QString &key);

    // The largest range of the current work mode, as the head reports it; a
    // value of 0 or less means unknown.
    void setMaxRange(double metres);
    double maxRange() const { return m_maxRange; }

    // Parses `text` by the rule of `key`; an unknown key refuses everything,
    // so that a misspelt key cannot let a value through.
    Check check(const QString &key, const QString &text) const;
    // The limits of `key` as shown beside its field.
    QString limitsText(const QString &key) const;

private:
    Rule effective(const Rule &rule) const;
    static QString limitsOf(const Rule &rule);

    double m_maxRange = kDefaultMaxRange;
};
