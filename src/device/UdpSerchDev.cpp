/*
 * Finds sonars by sending a search request over UDP and polling for answers in a worker thread.
 * Callers bind one socket per local address and then send. The worker drains those sockets every
 * 50 ms and emits a signal for each valid answer. While no interface socket exists, sending and
 * receiving both fall back to the main socket, which lasts as long as the object. The interface
 * socket list is the state shared between the threads, so it is read and changed under its mutex.
 */
#include "UdpSerchDev.h"

#include "datapath/SocketOptions.h"

#include "sdk/DeviceInfoRecord.h"
#include "sdk/DiscoveryProtocol.h"

#include <QDebug>
#include <QHostAddress>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {
constexpr auto kPause = std::chrono::milliseconds(50);

// Text that is no IPv4 address yields address 0, the wildcard, so a caller that must tell the two
// apart has to check the protocol itself.
sockaddr_in ipv4(const QString &address, uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(QHostAddress(address).toIPv4Address());
    return a;
}
} // namespace

UdpSerchDev::UdpSerchDev(QObject *parent)
    : QObject(parent)
    , WhileThread("vv-search")
    , m_mainSocket(makeSocket())
    , m_destination(QStringLiteral("255.255.255.255"))
{
}

UdpSerchDev::~UdpSerchDev()
{
    // The worker must be told to stop before the descriptors are closed, since run() reads from
    // them. Closing the interface sockets here also covers a worker that was bound but never
    // started.
    stop();
    closeInterfaceSockets();
    if (m_mainSocket >= 0)
        ::close(m_mainSocket);
}

int UdpSerchDev::makeSocket()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fd;
    const int on = 1;
    setUdpReceiveOptions(fd);
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    return fd;
}

bool UdpSerchDev::isSearchAnswer(const uint8_t *data, std::size_t size)
{
    return KtForwardSDK::Discovery::isSearchAnswer(data, size);
}

QByteArray UdpSerchDev::searchRequest()
{
    using KtForwardSDK::Discovery::kSearchRequest;
    return QByteArray(reinterpret_cast<const char *>(kSearchRequest.data()), qsizetype(kSearchRequest.size()));
}

void UdpSerchDev::closeInterfaceSockets()
{
    std::lock_guard lock(m_socketsLock);
    for (const InterfaceSocket &s : m_interfaceSockets)
        ::close(s.fd);
    m_interfaceSockets.clear();
}

// Replaces the whole set of interface sockets. An address that cannot be bound is logged and
// skipped, and if none can be bound the list ends up empty and the main socket takes over.
void UdpSerchDev::f_bindHostIps(const QStringList &hostIps)
{
    std::vector<InterfaceSocket> sockets;
    for (const QString &address : hostIps) {
        const int fd = makeSocket();
        // Port 0 lets the system pick a free port, which getsockname() then reads back for the
        // log.
        sockaddr_in local = ipv4(address, 0);
        if (fd < 0 || QHostAddress(address).protocol() != QAbstractSocket::IPv4Protocol
            || ::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0) {
            qDebug() << "绑定失败：" << address;
            if (fd >= 0)
                ::close(fd);
            continue;
        }
        socklen_t length = sizeof local;
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &length);
        sockets.push_back({fd, address, ntohs(local.sin_port)});
    }
    // The new sockets are ready before the old ones go: the lock covers a swap.
    std::lock_guard lock(m_socketsLock);
    // Answers still unread on the old sockets are lost with them, so bind before sending, not
    // between a request and its answers.
    for (const InterfaceSocket &s : m_interfaceSockets)
        ::close(s.fd);
    m_interfaceSockets = std::move(sockets);
}

int UdpSerchDev::interfaceSocketCount() const
{
    std::lock_guard lock(m_socketsLock);
    return int(m_interfaceSockets.size());
}

void UdpSerchDev::f_sendSearching(bool targeted, const QString &address)
{
    // A stopped worker is only logged. The request still goes out, but nothing reads the answers.
    if (!m_runFlag.load())
        qDebug() << "接收线程已关闭，请重新开启";
    m_destination = targeted ? address : QStringLiteral("255.255.255.255");
    const sockaddr_in to = ipv4(m_destination, kSearchPort);
    const QByteArray request = searchRequest();

    // Held while sending, so that no descriptor in the list is closed, and perhaps reused, in the
    // middle of the loop. One interface that fails to send does not keep the others from sending.
    std::lock_guard lock(m_socketsLock);
    if (m_interfaceSockets.empty()) {
        const ssize_t sent = ::sendto(m_mainSocket, request.constData(), std::size_t(request.size()),
                                      MSG_DONTWAIT, reinterpret_cast<const sockaddr *>(&to), sizeof to);
        qDebug() << "发送 VTSearching 到局域网" << sent;
        return;
    }
    for (const InterfaceSocket &s : m_interfaceSockets) {
        ::sendto(s.fd, request.constData(), std::size_t(request.size()), MSG_DONTWAIT,
                 reinterpret_cast<const sockaddr *>(&to), sizeof to);
    }
}

bool UdpSerchDev::receiveFrom(int fd, const QString &localAddress, uint16_t localPort, bool logIt)
{
    uint8_t buffer[KtForwardSDK::DeviceInfoRecord::kMaxAnswerSize];
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    // A longer answer is cut to the buffer, as the receive call does.
    const ssize_t received = ::recvfrom(fd, buffer, sizeof buffer, MSG_DONTWAIT,
                                        reinterpret_cast<sockaddr *>(&from), &fromLength);
    // False covers both an empty socket and a datagram that is no answer. A stray datagram
    // therefore ends the draining of this socket for the current pass, and what lies behind it is
    // read on the next one.
    if (received <= 0 || !isSearchAnswer(buffer, std::size_t(received)))
        return false;
    m_senderAddress = QHostAddress(ntohl(from.sin_addr.s_addr)).toString();
    // Emitted in the worker's thread, and for interface sockets with m_socketsLock held. A
    // directly connected receiver that binds, sends or counts sockets would deadlock, so connect
    // it queued.
    emit sigDeviceData(QByteArray(reinterpret_cast<const char *>(buffer), qsizetype(received)),
                       m_senderAddress, localAddress);
    if (logIt) {
        qDebug() << "接收到主机回复的udp连接包" << m_senderAddress << "本机ip: " << localAddress
                 << "端口：" << localPort;
    }
    return true;
}

void UdpSerchDev::run()
{
    qDebug() << "搜索声纳线程开始";
    while (m_runFlag.load()) {
        bool haveInterfaces;
        {
            std::lock_guard lock(m_socketsLock);
            haveInterfaces = !m_interfaceSockets.empty();
            for (const InterfaceSocket &s : m_interfaceSockets) {
                while (receiveFrom(s.fd, s.localAddress, s.localPort, true)) {
                }
            }
        }
        if (!haveInterfaces) {
            // Asked anew on every pass, because the main socket gets its port from the system only
            // with its first send.
            sockaddr_in local{};
            socklen_t length = sizeof local;
            ::getsockname(m_mainSocket, reinterpret_cast<sockaddr *>(&local), &length);
            const QString localAddress = QHostAddress(ntohl(local.sin_addr.s_addr)).toString();
            while (receiveFrom(m_mainSocket, localAddress, ntohs(local.sin_port), false)) {
            }
        }
        // Wait outside the lock, so rebinding and sending never wait for the network.
        std::this_thread::sleep_for(kPause);
    }
    qDebug() << "搜索声纳线程停止";
    // A finished run leaves the list empty, so the addresses must be bound again before the next
    // start, or the search uses the main socket.
    closeInterfaceSockets();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}
