#pragma once

#include "NavInput.h"
#include "NavSourceAddress.h"
#include "NavState.h"
#include "NavStatusText.h"
#include "sdk/packageInfo.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <memory>
#include <vector>

class NavReceiver;

// The window's hold on where the sonar is: runs one receiver per --nav
// source, feeds their inputs and the head's frame headers into one
// NavState, and gives the scene the status box's texts, the source choice
// per quantity and the mounting offsets. The choices live in the
// application's settings store ("Display/positionFormat", "Navigation/…")
// and are restored at construction; an offset that breaks its rule is
// never applied. While a recording plays, the state shown is the replay's
// (NavReplay), under the same choices and offsets; the live state goes on
// taking the receivers' inputs beside it and is shown again at the end.
class NavControl : public QObject {
    Q_OBJECT
    // Something to say: a source was given or a value has come.
    Q_PROPERTY(bool active READ active NOTIFY textsChanged)
    Q_PROPERTY(QString positionText READ positionText NOTIFY textsChanged)
    Q_PROPERTY(QString headingText READ headingText NOTIFY textsChanged)
    Q_PROPERTY(QString speedText READ speedText NOTIFY textsChanged)
    Q_PROPERTY(QString ageText READ ageText NOTIFY textsChanged)
    Q_PROPERTY(QString qualityText READ qualityText NOTIFY textsChanged)
    // 0 none, 1 live, 2 stale (NavSourceChoice::Freshness) of the position.
    Q_PROPERTY(int positionFreshness READ positionFreshness NOTIFY textsChanged)
    // Per quantity (position, heading, attitude): "实时"/live, "过时"/stale, "无"/none.
    Q_PROPERTY(QStringList stateTexts READ stateTexts NOTIFY textsChanged)
    // 0 degrees and decimal minutes, 1 decimal degrees.
    Q_PROPERTY(
        int positionFormat READ positionFormat WRITE setPositionFormat NOTIFY positionFormatChanged)
    // Forward, starboard and down in metres, as texts for the panel.
    Q_PROPERTY(QStringList mounting READ mounting NOTIFY mountingChanged)
    Q_PROPERTY(QString headingOffset READ headingOffset NOTIFY mountingChanged)

public:
    // The entries of the source choice, in the panel's order.
    enum SourceIndex { SourceAuto, SourceHead, SourceNmea, SourceMavlink, SourceNone };
    static constexpr int kTextRefreshMs = 1000;

    explicit NavControl(QObject *parent = nullptr);
    ~NavControl() override;

    // Reads exactly these sources from now on, each in a receiver with a
    // worker thread of its own: a source read already keeps its receiver,
    // one no longer listed is stopped.
    void useSources(const QVector<NavSourceAddress> &sources);
    QVector<NavSourceAddress> sources() const;
    // The state shown: the replay's while one is shown, else the live one.
    NavState &state() { return m_replay ? *m_replay : m_state; }
    const NavState &state() const { return m_replay ? *m_replay : m_state; }
    // Shows `replay` (given the current choices and offsets) in place of the
    // live state; nullptr shows the live state again.
    void showReplay(NavState *replay);
    bool showsReplay() const { return m_replay != nullptr; }

    bool active() const { return m_active; }
    QString positionText() const { return m_positionText; }
    QString headingText() const { return m_headingText; }
    QString speedText() const { return m_speedText; }
    QString ageText() const { return m_ageText; }
    QString qualityText() const { return m_qualityText; }
    int positionFreshness() const;
    QStringList stateTexts() const;
    int positionFormat() const { return int(m_format); }
    void setPositionFormat(int format);
    QStringList mounting() const;
    QString headingOffset() const;

    // quantity: 0 position, 1 heading, 2 attitude.
    Q_INVOKABLE int source(int quantity) const;
    Q_INVOKABLE void setSource(int quantity, int index);
    // Why `text` cannot be the offset `key`, or "".
    Q_INVOKABLE QString offsetProblem(const QString &key, const QString &text) const;
    // Applied and kept only when all three pass their rule.
    Q_INVOKABLE bool setMounting(
        const QString &forward, const QString &starboard, const QString &down);
    Q_INVOKABLE bool setHeadingOffset(const QString &text);

public slots:
    void takeHeader(const KtForwardSDK::packageInfo &header);
    void takeInputs(
        NavSourceChoice::Origin origin, const QString &source, const QVector<NavInput> &inputs);

signals:
    // Every batch of inputs of a --nav source as it arrived, with the
    // source's name ("nmea-udp:10110"): what a recording keeps.
    void navInputs(const QString &source, const QVector<NavInput> &inputs);
    void textsChanged();
    // The shown state's values or states changed, or another state is shown.
    void stateChanged();
    void positionFormatChanged();
    void mountingChanged();

private:
    void restore();
    void updateTexts();
    bool computeActive() const;
    // The state shown changed: the scene and the texts follow.
    void shownStateChanged();
    // The choices and offsets of m_state, given to a replay's state.
    void applySettingsTo(NavState &state) const;

    NavState m_state;
    NavState *m_replay = nullptr;
    QMetaObject::Connection m_replayChanged;
    std::vector<std::unique_ptr<NavReceiver>> m_receivers;
    std::array<int, 3> m_sources {};
    NavStatusText::PositionFormat m_format = NavStatusText::PositionFormat::DegreesMinutes;
    bool m_active = false;
    QString m_positionText;
    QString m_headingText;
    QString m_speedText;
    QString m_ageText;
    QString m_qualityText;
    QStringList m_stateTexts;
    QTimer m_textRefresh;
};
