/*
 * Thin wrappers around the POSIX socket calls that take the command connection's handle and keep
 * no state between calls. An invalid handle is answered before any system call: a failed send, a
 * closed peer or an empty endpoint.
 */
#include "CommandSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>

using KtForwardSDK::kInvalidSocket;
using KtForwardSDK::TYPE_SOCKET;

namespace CommandSocket {

long long sendRaw(TYPE_SOCKET socket, const void *data, std::size_t length)
{
    if (socket == kInvalidSocket)
        return -1;
    // The count may be less than length, so the caller has to compare the two. Only a call
    // interrupted before it wrote anything is repeated.
    ssize_t sent;
    do {
        // MSG_NOSIGNAL: a head that went away must not end the process.
        sent = ::send(int(socket), data, length, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent;
}

void setSendTimeout(TYPE_SOCKET socket, int milliseconds)
{
    if (socket == kInvalidSocket)
        return;
    // Split into whole seconds and microseconds: 1500 ms gives 1 s and 500000 us. Zero means no
    // limit to the socket, not an immediate return.
    const timeval timeout { milliseconds / 1000, (milliseconds % 1000) * 1000 };
    ::setsockopt(int(socket), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

bool peerClosed(TYPE_SOCKET socket)
{
    if (socket == kInvalidSocket)
        return true;
    // POLLRDHUP is reported only when asked for; the hang-up and error flags tested below come
    // unasked.
    pollfd entry { int(socket), POLLIN | POLLRDHUP, 0 };
    int ready;
    do {
        ready = ::poll(&entry, 1, 0);
    } while (ready < 0 && errno == EINTR);
    // Nothing pending, or a failed poll, counts as still open.
    if (ready <= 0)
        return false;
    if (entry.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL))
        return true;
    // Readable without a hang-up flag: a byte to read, or the end of the stream.
    char byte;
    // Peeking leaves the byte for the real reader. Zero is the orderly end of the stream, while
    // "would block" and an interruption say nothing about the peer.
    const ssize_t n = ::recv(int(socket), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

namespace {
Endpoint endpoint(TYPE_SOCKET socket, bool peer)
{
    Endpoint e;
    if (socket == kInvalidSocket)
        return e;
    sockaddr_in a {};
    socklen_t length = sizeof a;
    const int r = peer ? ::getpeername(int(socket), reinterpret_cast<sockaddr *>(&a), &length)
                       : ::getsockname(int(socket), reinterpret_cast<sockaddr *>(&a), &length);
    // A socket without a peer, or one that is not IPv4, yields the default endpoint: empty
    // address, port 0.
    if (r != 0 || a.sin_family != AF_INET)
        return e;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    e.address = QString::fromLatin1(text);
    e.port = ntohs(a.sin_port);
    return e;
}
} // namespace

Endpoint peerEndpoint(TYPE_SOCKET socket)
{
    return endpoint(socket, true);
}

Endpoint localEndpoint(TYPE_SOCKET socket)
{
    return endpoint(socket, false);
}

} // namespace CommandSocket
