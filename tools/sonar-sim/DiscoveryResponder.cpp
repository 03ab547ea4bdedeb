/*
 * Answers search datagrams on a UDP socket with a record built beforehand. open() has to succeed
 * first: it binds the non-blocking socket and creates the notifier, whose signal then runs
 * readRequests() until the socket is drained. A request has to pass the content check, the
 * answering switch and the destination policy before a reply leaves, with its source address set
 * per datagram.
 */
#include "DiscoveryResponder.h"

#include "sdk/DiscoveryProtocol.h"

#include <QDebug>
#include <QSocketNotifier>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using namespace KtForwardSDK;

DiscoveryResponder::DiscoveryResponder(const DeviceInfoBytes &record,
                                       const QHostAddress &bindAddress, uint16_t port,
                                       bool answering, QObject *parent)
    : QObject(parent)
    , m_record(record)
    , m_bindAddress(bindAddress)
    , m_port(port)
    , m_answering(answering)
    , m_policy(bindAddress)
{
}

DiscoveryResponder::~DiscoveryResponder()
{
    // The notifier goes before the descriptor is closed, so it does not watch a number the system
    // may hand out again.
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

bool DiscoveryResponder::open()
{
    // SOCK_NONBLOCK is what ends the loop in readRequests(): a blocking socket would hang the
    // thread once the queue is empty.
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_fd < 0)
        return false;
    const int on = 1;
    ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // The arrival address tells which of the head's addresses a request was for.
    ::setsockopt(m_fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    // Loopback gets no broadcasts worth hearing; elsewhere only the any-address hears them.
    local.sin_addr.s_addr = htonl(m_bindAddress.isLoopback() ? m_bindAddress.toIPv4Address()
                                                             : INADDR_ANY);
    local.sin_port = htons(m_port);
    if (::bind(m_fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0) {
        qWarning().noquote() << "discovery: cannot bind port" << m_port << ":"
                             << std::strerror(errno);
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    // It has no parent, so the destructor has to delete it.
    m_notifier = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Read);
    connect(m_notifier, &QSocketNotifier::activated, this, &DiscoveryResponder::readRequests);
    qInfo().noquote() << "discovery on port" << m_port << (m_answering ? "" : "(not answering)");
    return true;
}

void DiscoveryResponder::readRequests()
{
    // With a null address or the any-address there is no fixed source to answer from. The address
    // is kept in network byte order, as in_pktinfo holds it.
    const bool specific = !m_bindAddress.isNull() && m_bindAddress != QHostAddress::AnyIPv4;
    const uint32_t own = htonl(specific ? m_bindAddress.toIPv4Address() : 0);
    for (;;) {
        uint8_t request[64];
        sockaddr_in from{};
        iovec iov{request, sizeof request};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
        // Built anew for each datagram, because recvmsg overwrites the name and control lengths
        // with what it received.
        msghdr msg{};
        msg.msg_name = &from;
        msg.msg_namelen = sizeof from;
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        // MSG_TRUNC: the real length, so a longer datagram that starts alike is not taken.
        const ssize_t size = ::recvmsg(m_fd, &msg, MSG_TRUNC);
        if (size < 0)
            return;
        // A head that does not answer still reads its requests, otherwise the queue would stay
        // full and the notifier would keep firing.
        if (!Discovery::isSearchRequest(request, std::size_t(size)) || !m_answering)
            continue;
        in_pktinfo arrival{};
        for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO)
                std::memcpy(&arrival, CMSG_DATA(c), sizeof arrival);
        }
        // Answers go only where the data stream may go: to hosts on the head's own links.
        if (!m_policy.allows(QHostAddress(ntohl(from.sin_addr.s_addr))))
            continue;

        // From the head's address; bound to none, from the address the request reached
        // (for a broadcast, that of the interface it came in on).
        in_pktinfo source{};
        // The interface index stays 0, which leaves the choice of interface to routing; only the
        // source address is forced.
        source.ipi_spec_dst.s_addr = specific ? own : arrival.ipi_spec_dst.s_addr;
        alignas(cmsghdr) char answerControl[CMSG_SPACE(sizeof(in_pktinfo))] = {};
        iovec answer{const_cast<uint8_t *>(m_record.data()), m_record.size()};
        msghdr out{};
        out.msg_name = &from;
        out.msg_namelen = sizeof from;
        out.msg_iov = &answer;
        out.msg_iovlen = 1;
        out.msg_control = answerControl;
        out.msg_controllen = sizeof answerControl;
        cmsghdr *c = CMSG_FIRSTHDR(&out);
        c->cmsg_level = IPPROTO_IP;
        c->cmsg_type = IP_PKTINFO;
        c->cmsg_len = CMSG_LEN(sizeof source);
        std::memcpy(CMSG_DATA(c), &source, sizeof source);
        // A failed or short send is neither counted nor repeated, and the loop goes on with the
        // next request.
        if (::sendmsg(m_fd, &out, 0) == ssize_t(m_record.size())) {
            ++m_answered;
            char from_text[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &from.sin_addr, from_text, sizeof from_text);
            qInfo().noquote() << "discovery: answered" << from_text << ntohs(from.sin_port);
        }
    }
}
