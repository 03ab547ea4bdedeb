/*
 * Gathers the state hub's values into one JSON object and tells when they have changed. The hub's
 * signals are passed on as changed(), which carries no values; facts() reads the hub afresh at
 * each call. Only the playback position is kept here, picked up from the arguments of two signals.
 */
#include "ViewStatus.h"

#include "core/InformationCenter.h"
#include "core/TimeFormat.h"

#include <QJsonDocument>

ViewStatus::ViewStatus(InformationCenter &hub, QObject *parent)
    : QObject(parent)
    , m_hub(&hub)
{
    // One loop can connect these because they share a signature; a signal with a different one
    // needs its own connect, as below.
    for (auto signal : { &InformationCenter::deviceNameChanged, &InformationCenter::maxDistChanged,
             &InformationCenter::linkHealthLineChanged, &InformationCenter::statusFrameChanged,
             &InformationCenter::sonarStatusTextChanged, &InformationCenter::hasFrameChanged,
             &InformationCenter::dstIpChanged })
        connect(&hub, signal, this, &ViewStatus::changed);
    connect(&hub, &InformationCenter::isReadingFileChanged, this, [this] {
        // -1 means not known; resetting both keeps the next record from starting with the old
        // position.
        if (!m_hub->isReadingFile())
            m_playFrame = m_playLast = -1;
        emit changed();
    });
    connect(&hub, &InformationCenter::sigTotalFrame, this, [this](const QString &last) {
        // Taken as the last index, not as a count: "99" means 100 frames.
        m_playLast = last.toInt();
        emit changed();
    });
    connect(&hub, &InformationCenter::sigCurFrame, this, [this](const QString &frame) {
        m_playFrame = frame.toInt();
        emit changed();
    });
}

QJsonObject ViewStatus::facts() const
{
    QJsonObject facts;
    // Once the hub is destroyed the object is empty; otherwise each key below is present, so
    // readers need not test for missing ones.
    if (!m_hub)
        return facts;
    InformationCenter &hub = *m_hub;
    const bool hasFrame = hub.hasFrame();
    facts[QStringLiteral("device")] = hub.deviceName();
    facts[QStringLiteral("address")] = hub.isReadingFile() ? QString() : hub.dstIp();
    facts[QStringLiteral("frame")]
        = hasFrame ? QJsonValue(qint64(hub.statusFrameSerialNum())) : QJsonValue();
    facts[QStringLiteral("time")]
        = hasFrame ? TimeFormat::dateTime(hub.statusUtcTime()) : QString();
    facts[QStringLiteral("rangeMetres")] = double(hub.maxDist());
    facts[QStringLiteral("state")] = hub.sonarStatusText();
    facts[QStringLiteral("loss")] = hub.lossText();
    facts[QStringLiteral("linkHealth")] = hub.linkHealthLine();
    const bool playing = hub.isReadingFile();
    facts[QStringLiteral("playing")] = playing;
    // Index 41 with last index 99 gives frame 42 of 100. Until the last index arrives, "frames" is
    // null.
    if (playing && m_playFrame >= 0) {
        // Counted from 1, as the playback bar shows it.
        QJsonObject position;
        position[QStringLiteral("frame")] = m_playFrame + 1;
        position[QStringLiteral("frames")]
            = m_playLast >= 0 ? QJsonValue(m_playLast + 1) : QJsonValue();
        facts[QStringLiteral("playback")] = position;
    } else {
        facts[QStringLiteral("playback")] = QJsonValue();
    }
    return facts;
}

QByteArray ViewStatus::json() const
{
    return QJsonDocument(facts()).toJson(QJsonDocument::Compact);
}
