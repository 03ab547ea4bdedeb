#pragma once

#include <QObject>
#include <QString>

#include <optional>

// The display's orientation choice: the fan drawn head-up (the head's axis
// up the screen) or north-up (turned by the heading while one is live). The
// choice is kept in the application's settings store as a word
// ("Display/orientation": "head-up" or "north-up") so that it survives a
// restart; the scene decides whether a live heading lets it take effect.
class DisplayOrientation : public QObject {
    Q_OBJECT
    // 0 head-up, 1 north-up (Orientation).
    Q_PROPERTY(int orientation READ orientation WRITE setOrientation NOTIFY orientationChanged)
    Q_PROPERTY(bool northUp READ northUp NOTIFY orientationChanged)

public:
    enum class Orientation { HeadUp = 0, NorthUp = 1 };

    static constexpr const char *kSettingKey = "Display/orientation";

    static QString word(Orientation orientation);
    static std::optional<Orientation> fromWord(const QString &word);
    static std::optional<Orientation> fromNumber(int number);

    // Reads the stored choice: head-up when none or an unknown word is stored.
    explicit DisplayOrientation(QObject *parent = nullptr);

    int orientation() const { return int(m_orientation); }
    bool northUp() const { return m_orientation == Orientation::NorthUp; }
    // Stores the choice; a number that names no orientation changes nothing.
    void setOrientation(int orientation);

signals:
    void orientationChanged();

private:
    Orientation m_orientation = Orientation::HeadUp;
};
