#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

class LinkHealth;
class PacketRing;
class UdpReceiver;

// Owns the data receiver and replaces it when the local address changes. A
// receiver that cannot bind its host address gives way to one on the any
// address at once, so that a connected sonar's data still arrives. GUI thread.
class DataReceiverHost : public QObject {
    Q_OBJECT
public:
    static inline const QString kAnyAddress = QStringLiteral("0.0.0.0");

    DataReceiverHost(PacketRing &ring, LinkHealth *health, QObject *parent = nullptr);
    ~DataReceiverHost() override;

    // Stops the running receiver, then starts one bound to localAddress.
    void startOn(const QString &localAddress);
    void stop();
    // While held, the receiver keeps draining its socket but pushes nothing
    // into the ring (a record file plays there); the hold outlasts replacements.
    void setLiveHeld(bool held);
    bool liveHeld() const { return m_held.load(); }
    // Once a head is connected only its datagrams are taken (others are
    // counted as foreign); an empty or invalid address takes them from
    // anywhere. Holds across replacements of the receiver.
    void setAcceptedSource(const QString &headAddress);
    // The address of the receiver running now (after any fallback).
    QString localAddress() const;

signals:
    // The receiver's bound port as decimal text.
    void sig_rSonarDataPort(QString a_rSonarData);
    // No port could be bound on failedAddress; the any-address receiver took over.
    void sigFellBack(QString failedAddress);

private:
    void bindFailed(const QString &failedAddress, unsigned generation);

    PacketRing &m_ring;
    LinkHealth *m_health;
    std::unique_ptr<UdpReceiver> m_receiver;
    // Tells a late report of a replaced receiver from one of the current.
    unsigned m_generation = 0;
    std::atomic<bool> m_held { false };
    std::atomic<uint32_t> m_source { 0 };
};
