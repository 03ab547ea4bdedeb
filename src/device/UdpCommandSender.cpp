/*
 * Sends the start or stop command as one UDP datagram through a plain socket that lives as long as
 * the object. If the socket could not be created, the object stays usable and each send returns
 * false.
 */
#include "UdpCommandSender.h"

#include <QDebug>
#include <QHostAddress>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

UdpCommandSender::UdpCommandSender(QObject *parent)
    : QObject(parent)
    , m_targetAddress(QHostAddress(QHostAddress::Broadcast).toString())
{
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
        qWarning() << "创建 socket 失败";
}

UdpCommandSender::~UdpCommandSender()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

bool UdpCommandSender::sendStartStop(bool start)
{
    if (m_socket < 0) {
        qWarning() << "socket 无效，无法发送";
        return false;
    }
    if (m_targetAddress.isEmpty()) {
        qWarning() << "目标地址未设置";
        return false;
    }
    const QHostAddress target(m_targetAddress);
    // Text that is no address has no IPv4 protocol either, so it is refused here too.
    if (target.protocol() != QAbstractSocket::IPv4Protocol) {
        qWarning() << "仅支持 IPv4 地址";
        return false;
    }
    const bool broadcast = target == QHostAddress(QHostAddress::Broadcast);
    // The system refuses a broadcast send without this option. A failure is only logged, as the
    // send below then reports its own result.
    const int enable = broadcast ? 1 : 0;
    if (::setsockopt(m_socket, SOL_SOCKET, SO_BROADCAST, &enable, sizeof enable) != 0)
        qWarning() << "设置广播选项失败";

    const uint8_t datagram[5] = {'C', 'M', 'D', 4, uint8_t(start ? 1 : 0)};
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(m_targetPort);
    to.sin_addr.s_addr = htonl(target.toIPv4Address());
    if (::sendto(m_socket, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr *>(&to), sizeof to)
        < 0) {
        qWarning() << "发送失败，错误码:" << errno;
        return false;
    }
    // True means the system accepted the datagram, not that a station received it.
    return true;
}
