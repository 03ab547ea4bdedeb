/*
 * Runs the worker that moves datagrams from a UDP socket into the packet ring. run() opens and
 * binds the socket, announces the port or the failure by signal, then alternates between the
 * reader, which fills the intake's buffer, and the intake, which judges what came. The socket
 * belongs to run() and is closed when the loop ends.
 */
#include "UdpReceiver.h"

#include "DatagramIntake.h"
#include "KernelDropReader.h"
#include "LinkHealth.h"
#include "PacketRing.h"
#include "SocketOptions.h"

#include <QDebug>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

void reportSmallReceiveBuffer(int effective)
{
    static std::atomic<bool> reported { false };
    // The size is tested first, so a socket with a large enough buffer does not use up the one
    // warning allowed per process.
    if (effective >= kUdpReceiveBufferBytes || reported.exchange(true))
        return;
    qWarning().noquote() << QStringLiteral(
        "接收缓冲区只有 %1 字节（需要 %2 字节），数据突发时内核会丢包；"
        "可用 sudo sysctl -w net.core.rmem_max=%2 提高上限")
                                .arg(effective)
                                .arg(kUdpReceiveBufferBytes);
}

} // namespace

UdpReceiver::UdpReceiver(PacketRing &packetRing, const QString &localAddress, QObject *parent)
    : QObject(parent)
    , WhileThread("vv-receiver")
    , m_packetRing(packetRing)
    , m_localAddress(localAddress)
{
}

UdpReceiver::~UdpReceiver()
{
    // Joins the worker while the members that run() reads still exist.
    stop();
}

// Returns the bound socket, or -1 when no port from 5008 to 65535 could be bound.
int UdpReceiver::openSocket(uint16_t &boundPort)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        qWarning().noquote() << "接收声纳数据的 socket 创建失败：" << std::strerror(errno);
        return -1;
    }
    // Set before bind(), so the first datagrams already find the larger buffer.
    reportSmallReceiveBuffer(setUdpReceiveOptions(fd));

    sockaddr_in local{};
    local.sin_family = AF_INET;
    if (::inet_pton(AF_INET, m_localAddress.toLatin1().constData(), &local.sin_addr) != 1) {
        qWarning().noquote() << "接收声纳数据的本地地址无效：" << m_localAddress;
        ::close(fd);
        return -1;
    }
    // The counter is 32 bits wide because a 16-bit one would wrap from 65535 to 0 and the loop
    // would never end.
    for (uint32_t port = kFirstPort; port <= 65535; ++port) {
        local.sin_port = htons(uint16_t(port));
        if (::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) == 0) {
            boundPort = uint16_t(port);
            return fd;
        }
        // Only a port in use is worth stepping past; any other error repeats on every port.
        if (errno != EADDRINUSE && errno != EACCES)
            break;
    }
    qWarning().noquote() << "接收声纳udp 数据的端口绑定失败，ip:" << m_localAddress;
    ::close(fd);
    return -1;
}

void UdpReceiver::run()
{
    uint16_t port = 0;
    const int fd = openSocket(port);
    if (fd < 0) {
        emit sig_bindFailed(m_localAddress);
        return;
    }
    qDebug().noquote() << "接收声纳udp 数据的端口：" << port << "ip:" << m_localAddress;
    // Sent only after a successful bind, so whoever receives the port can have data sent to it at
    // once.
    emit sig_rSonarDataPort(QString::number(port));

    DatagramIntake intake(m_packetRing, m_health);
    // The hold flag and source are handed over once per run, so a pointer set later takes effect
    // at the next start.
    intake.setHold(m_held);
    intake.setAcceptedSource(m_source);
    KernelDropReader reader(fd, m_health);
    // Relaxed order is enough, as the flag guards no other data and stop() joins the thread.
    while (m_runFlag.load(std::memory_order_relaxed)) {
        uint32_t source = 0;
        const ssize_t received = reader.receive(intake.buffer(), intake.capacity(), &source);
        // Called after every receive, time-outs and errors included, so the intake has to sort
        // them out by the signed length.
        intake.accept(long(received), source);
    }
    ::close(fd);
}
