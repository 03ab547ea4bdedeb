/*
 * Routes the receivers' inputs and the head's frame headers into the live NavState and turns the
 * state shown, live or replay, into cached texts. A changed source choice or offset goes to the
 * live state first, is copied from there to a replay being shown, and is then written to the
 * settings store. Changes of the shown state and a repeating timer both end in updateTexts, which
 * signals only when something differs.
 */
#include "NavControl.h"

#include "NavReceiver.h"
#include "device/SettingRules.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSettings>

#include <algorithm>

namespace {

using Origin = NavSourceChoice::Origin;
using Quantity = NavSourceChoice::Quantity;
using Freshness = NavSourceChoice::Freshness;

// Indexed by quantity: 0 position, 1 heading, 2 attitude, the same numbers that are cast to
// Quantity.
const char *const kSourceKeys[]
    = { "Navigation/positionSource", "Navigation/headingSource", "Navigation/attitudeSource" };
// The stored words of the source entries, in the order of SourceIndex.
const char *const kSourceWords[] = { "auto", "head", "nmea", "mavlink", "none" };
// The origin of each source entry; automatic and none choose no origin.
constexpr Origin kSourceOrigins[]
    = { Origin::None, Origin::Head, Origin::Nmea, Origin::Mavlink, Origin::None };
const char *const kFormatKey = "Display/positionFormat";
// Indexed by the int value of PositionFormat. Only the second word is looked for on restoring, so
// a missing or unknown one leaves degrees and minutes.
const char *const kFormatWords[] = { "ddm", "degrees" };
// The order matters: restore passes the first three to the mounting by position and the fourth to
// the heading offset. The bare names are also the keys SettingRules is asked with.
const char *const kOffsetKeys[] = { "forward", "starboard", "down", "headingOffset" };

QString offsetSettingKey(const char *key)
{
    return QStringLiteral("Navigation/") + QLatin1String(key);
}

// Any kind other than MavlinkUdp counts as NMEA.
Origin originOf(const NavSourceAddress &address)
{
    return address.kind == NavSourceAddress::Kind::MavlinkUdp ? Origin::Mavlink : Origin::Nmea;
}

// Ten significant digits without trailing zeros, so 1.5 reads "1.5". The store and the panel get
// the same form.
QString numberText(double value)
{
    return QString::number(value, 'g', 10);
}

// A mounting offset by the settings' one rule for it: the value, or nothing.
std::optional<double> offsetValue(const QString &key, const QString &text)
{
    return SettingRules().check(key, text).value;
}

} // namespace

NavControl::NavControl(QObject *parent)
    : QObject(parent)
{
    // Comes before the connection below, so applying the stored settings emits no stateChanged.
    restore();
    // The live state goes on changing behind a replay; those changes must not announce themselves
    // as changes of the state shown.
    connect(&m_state, &NavState::changed, this, [this] {
        if (!m_replay)
            shownStateChanged();
    });
    // The age of the fix moves on without new values, and a switch of the
    // language reaches the texts with the next round.
    m_textRefresh.setInterval(kTextRefreshMs);
    connect(&m_textRefresh, &QTimer::timeout, this, &NavControl::updateTexts);
    m_textRefresh.start();
    updateTexts();
}

// Clears the receivers in the body, while all members still exist: the texts and the timer are
// declared after m_receivers and would otherwise be destroyed before it.
NavControl::~NavControl()
{
    // Each receiver's worker is joined before it goes.
    m_receivers.clear();
}

void NavControl::restore()
{
    QSettings store;
    // A missing or unknown word matches no entry, so the quantity keeps SourceAuto, the zero that
    // m_sources starts with. A match goes through setSource, which also writes the same word back.
    for (int q = 0; q < 3; ++q) {
        const QString word = store.value(QLatin1String(kSourceKeys[q])).toString();
        for (int i = 0; i < 5; ++i) {
            if (word == QLatin1String(kSourceWords[i]))
                setSource(q, i);
        }
    }
    if (store.value(QLatin1String(kFormatKey)).toString() == QLatin1String(kFormatWords[1]))
        m_format = NavStatusText::PositionFormat::Degrees;
    // A stored offset is judged like a typed one: a damaged file gives 0.
    double values[4] = {};
    for (int i = 0; i < 4; ++i) {
        const QString text = store.value(offsetSettingKey(kOffsetKeys[i])).toString();
        // Each offset is judged alone, so a bad one becomes 0 without touching the other three.
        if (!text.isEmpty())
            values[i] = offsetValue(QLatin1String(kOffsetKeys[i]), text).value_or(0);
    }
    m_state.setMounting({ values[0], values[1], values[2] });
    m_state.setHeadingOffset(values[3]);
}

// Builds the new list in the order given, moving over receivers that already read a listed address
// and starting new ones for the rest.
void NavControl::useSources(const QVector<NavSourceAddress> &sources)
{
    std::vector<std::unique_ptr<NavReceiver>> kept;
    for (const NavSourceAddress &address : sources) {
        // A receiver moved to kept leaves a null pointer behind, hence the test of r. A second
        // entry of the same address therefore finds nothing here and is caught by the search in
        // kept.
        const auto same = std::find_if(m_receivers.begin(), m_receivers.end(),
            [&address](const auto &r) { return r && r->address() == address; });
        if (same != m_receivers.end()) {
            kept.push_back(std::move(*same));
            continue;
        }
        if (std::any_of(kept.begin(), kept.end(),
                [&address](const auto &r) { return r->address() == address; }))
            continue; // listed twice: one port, one reader
        auto receiver = std::make_unique<NavReceiver>(address);
        const Origin origin = originOf(address);
        const QString name = receiver->sourceName();
        // Both connections are made before start, so the first inputs or a failed opening cannot
        // be missed. With this as context the lambdas run in this object's thread. They capture
        // name by value, as it is gone after this round of the loop.
        connect(receiver.get(), &NavReceiver::inputsReceived, this,
            [this, origin, name](
                const QVector<NavInput> &inputs) { takeInputs(origin, name, inputs); });
        connect(receiver.get(), &NavReceiver::linkChanged, this,
            [name](bool up, const QString &reason) {
                if (up)
                    qDebug().noquote() << "导航源已打开：" << name;
                else
                    qDebug().noquote() << "导航源不可用：" << name << reason;
            });
        receiver->start();
        kept.push_back(std::move(receiver));
    }
    // What is left was dropped from the list: each worker is joined as it goes.
    m_receivers.swap(kept);
    kept.clear();
    // Having a receiver is enough to be active, so the list alone can change what is shown.
    updateTexts();
}

QVector<NavSourceAddress> NavControl::sources() const
{
    QVector<NavSourceAddress> addresses;
    for (const auto &receiver : m_receivers)
        addresses << receiver->address();
    return addresses;
}

// The replay state is not owned here. Its owner must call showReplay(nullptr) before destroying
// it, because state() goes on using the pointer.
void NavControl::showReplay(NavState *replay)
{
    if (replay == m_replay)
        return;
    disconnect(m_replayChanged);
    m_replay = replay;
    if (m_replay) {
        // Applied before connecting, so these settings cause no announcements of their own; the
        // single call at the end covers them.
        applySettingsTo(*m_replay);
        m_replayChanged
            = connect(m_replay, &NavState::changed, this, &NavControl::shownStateChanged);
    }
    shownStateChanged();
}

void NavControl::shownStateChanged()
{
    emit stateChanged();
    updateTexts();
}

void NavControl::applySettingsTo(NavState &state) const
{
    // Lives to the end of the function and so spans all the calls below.
    const NavState::Batch together(state);
    for (int q = 0; q < 3; ++q) {
        const int index = m_sources[std::size_t(q)];
        // Automatic and none both map to Origin::None, and only switchOff tells them apart. Index
        // 0 gives false and None, index 2 gives false and Nmea, index 4 gives true and None.
        // Passing false matters too, as it turns a quantity back on.
        state.switchOff(Quantity(q), index == SourceNone);
        state.choose(Quantity(q), kSourceOrigins[index]);
    }
    state.setMounting(m_state.mounting());
    state.setHeadingOffset(m_state.headingOffset());
}

void NavControl::takeHeader(const KtForwardSDK::packageInfo &header)
{
    // While a recording plays, the headers are the record's: the replay takes them.
    if (!m_replay)
        m_state.takeHeader(header);
}

// Unlike takeHeader, this goes on during a replay. The live state is updated before the signal, so
// listeners find the inputs already taken.
void NavControl::takeInputs(
    NavSourceChoice::Origin origin, const QString &source, const QVector<NavInput> &inputs)
{
    m_state.takeInputs(origin, inputs);
    emit navInputs(source, inputs);
}

// A receiver counts even before it delivers. Without one, a live or stale value in the shown state
// is enough, for example from the head's headers.
bool NavControl::computeActive() const
{
    if (!m_receivers.empty())
        return true;
    for (Quantity q : { Quantity::Position, Quantity::Heading, Quantity::Attitude }) {
        if (state().state(q).freshness != Freshness::None)
            return true;
    }
    return false;
}

int NavControl::positionFreshness() const
{
    return int(state().state(Quantity::Position).freshness);
}

QStringList NavControl::stateTexts() const
{
    return m_stateTexts;
}

// Builds everything into locals first and compares, so the timer's rounds emit nothing while the
// texts stay the same.
void NavControl::updateTexts()
{
    const NavState &shown = state();
    const NavSourceChoice::State position = shown.state(Quantity::Position);
    const NavSourceChoice::State heading = shown.state(Quantity::Heading);
    const QString positionText
        = NavStatusText::position(shown.position(), position.freshness, m_format);
    const QString headingText = NavStatusText::heading(
        shown.heading(), heading.origin, heading.freshness, shown.headingInput());
    // Speed and fix quality have no freshness of their own here; they follow the position's.
    const QString speedText = NavStatusText::speed(shown.speed(), position.freshness);
    const QString ageText = NavStatusText::age(shown.ageMs(Quantity::Position));
    const QString qualityText = NavStatusText::fixQuality(shown.fixQuality(), position.freshness);
    QStringList stateTexts;
    // This order is the one the stateTexts property promises.
    for (Quantity q : { Quantity::Position, Quantity::Heading, Quantity::Attitude }) {
        switch (shown.state(q).freshness) {
        case Freshness::Live:
            stateTexts << QCoreApplication::translate("NavControl", "实时");
            break;
        case Freshness::Stale:
            stateTexts << QCoreApplication::translate("NavControl", "过时");
            break;
        case Freshness::None:
            stateTexts << QCoreApplication::translate("NavControl", "无");
            break;
        }
    }
    const bool nowActive = computeActive();
    // positionFreshness shares the textsChanged signal but is not compared itself; the first of
    // the state texts stands for it.
    if (positionText == m_positionText && headingText == m_headingText && speedText == m_speedText
        && ageText == m_ageText && qualityText == m_qualityText && stateTexts == m_stateTexts
        && nowActive == m_active)
        return;
    // All members are set before the signal, so a reader woken by it sees one consistent set.
    m_active = nowActive;
    m_positionText = positionText;
    m_headingText = headingText;
    m_speedText = speedText;
    m_ageText = ageText;
    m_qualityText = qualityText;
    m_stateTexts = stateTexts;
    emit textsChanged();
}

void NavControl::setPositionFormat(int format)
{
    // The range check must come before the cast and before the number indexes kFormatWords.
    if (format < 0 || format > 1 || format == int(m_format))
        return;
    m_format = NavStatusText::PositionFormat(format);
    QSettings().setValue(QLatin1String(kFormatKey), QLatin1String(kFormatWords[format]));
    emit positionFormatChanged();
    updateTexts();
}

int NavControl::source(int quantity) const
{
    return quantity >= 0 && quantity < 3 ? m_sources[std::size_t(quantity)] : SourceAuto;
}

// An index or quantity out of range is ignored, which keeps the array accesses below within
// bounds.
void NavControl::setSource(int quantity, int index)
{
    if (quantity < 0 || quantity > 2 || index < SourceAuto || index > SourceNone)
        return;
    const Quantity q = Quantity(quantity);
    // Stored before applySettingsTo runs, because that reads the choice from m_sources.
    m_sources[std::size_t(quantity)] = index;
    m_state.switchOff(q, index == SourceNone);
    m_state.choose(q, kSourceOrigins[index]);
    if (m_replay)
        applySettingsTo(*m_replay);
    QSettings().setValue(QLatin1String(kSourceKeys[quantity]), QLatin1String(kSourceWords[index]));
    updateTexts();
}

QString NavControl::offsetProblem(const QString &key, const QString &text) const
{
    return SettingRules().check(key, text).reason;
}

// Judges all three texts before applying any: a good forward with a bad starboard returns false
// and leaves state and store as they were.
bool NavControl::setMounting(const QString &forward, const QString &starboard, const QString &down)
{
    const auto f = offsetValue(QStringLiteral("forward"), forward);
    const auto s = offsetValue(QStringLiteral("starboard"), starboard);
    const auto d = offsetValue(QStringLiteral("down"), down);
    if (!f || !s || !d)
        return false;
    // The live state comes first, since applySettingsTo copies the mounting from it to the replay.
    m_state.setMounting({ *f, *s, *d });
    if (m_replay)
        applySettingsTo(*m_replay);
    QSettings store;
    store.setValue(offsetSettingKey("forward"), numberText(*f));
    store.setValue(offsetSettingKey("starboard"), numberText(*s));
    store.setValue(offsetSettingKey("down"), numberText(*d));
    emit mountingChanged();
    return true;
}

bool NavControl::setHeadingOffset(const QString &text)
{
    const auto value = offsetValue(QStringLiteral("headingOffset"), text);
    if (!value)
        return false;
    m_state.setHeadingOffset(*value);
    if (m_replay)
        applySettingsTo(*m_replay);
    QSettings().setValue(offsetSettingKey("headingOffset"), numberText(*value));
    // The headingOffset property shares this signal with the mounting.
    emit mountingChanged();
    return true;
}

// Read from the live state even during a replay, which is given the same offsets.
QStringList NavControl::mounting() const
{
    const NavGeodesy::Mounting m = m_state.mounting();
    return { numberText(m.forward), numberText(m.starboard), numberText(m.down) };
}

QString NavControl::headingOffset() const
{
    return numberText(m_state.headingOffset());
}
