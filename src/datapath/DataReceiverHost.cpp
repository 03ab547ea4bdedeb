/*
 * Owns at most one UdpReceiver and replaces it as a whole when the local address changes. The hold
 * flag and the accepted source live here and are handed over by pointer, so they keep their values
 * across a restart. If a bind fails, the report comes back through the event loop and the host
 * starts again on any address.
 */
#include "DataReceiverHost.h"

#include "UdpReceiver.h"

#include <QDebug>

#include <arpa/inet.h>
#include <netinet/in.h>

DataReceiverHost::DataReceiverHost(PacketRing &ring, LinkHealth *health, QObject *parent)
    : QObject(parent)
    , m_ring(ring)
    , m_health(health)
{
}

DataReceiverHost::~DataReceiverHost()
{
    stop();
}

void DataReceiverHost::startOn(const QString &localAddress)
{
    // The old receiver's thread ends before the new one starts, so only one
    // receiver ever pushes network data into the ring.
    stop();
    // Each start gets its own number, captured by the failure handler below, so a late report from
    // a replaced receiver can be told apart.
    const unsigned generation = ++m_generation;
    m_receiver = std::make_unique<UdpReceiver>(m_ring, localAddress);
    m_receiver->setLinkHealth(m_health);
    m_receiver->setHold(&m_held);
    m_receiver->setAcceptedSource(&m_source);
    // Connected before the start: the port is reported once, right after the bind.
    connect(m_receiver.get(), &UdpReceiver::sig_rSonarDataPort, this,
        &DataReceiverHost::sig_rSonarDataPort);
    // Queued, because the handler replaces the receiver, which must not happen inside that
    // receiver's own signal.
    connect(
        m_receiver.get(), &UdpReceiver::sig_bindFailed, this,
        [this, generation](const QString &address) { bindFailed(address, generation); },
        Qt::QueuedConnection);
    m_receiver->start();
}

void DataReceiverHost::stop()
{
    if (m_receiver)
        m_receiver->stop();
    m_receiver.reset();
}

void DataReceiverHost::setLiveHeld(bool held)
{
    m_held.store(held);
}

void DataReceiverHost::setAcceptedSource(const QString &headAddress)
{
    in_addr address {};
    const bool valid = !headAddress.isEmpty()
        && ::inet_pton(AF_INET, headAddress.toLatin1().constData(), &address) == 1;
    // The address is stored in network byte order, as inet_pton writes it. Empty text or anything
    // but a dotted IPv4 address stores 0.
    m_source.store(valid ? address.s_addr : 0);
}

QString DataReceiverHost::localAddress() const
{
    return m_receiver ? m_receiver->localAddress() : QString();
}

void DataReceiverHost::bindFailed(const QString &failedAddress, unsigned generation)
{
    // A failure on the any-address ends here: there is nothing wider to fall back to, and retrying
    // would loop.
    if (generation != m_generation || failedAddress == kAnyAddress)
        return;
    qWarning().noquote() << "接收声纳数据的地址绑定失败，改为在所有地址接收：" << failedAddress;
    // The replacement is started before the signal, so a listener that asks for localAddress()
    // reaches the new receiver.
    startOn(kAnyAddress);
    emit sigFellBack(failedAddress);
}
