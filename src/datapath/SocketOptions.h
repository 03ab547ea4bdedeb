#pragma once

#include <sys/socket.h>
#include <sys/time.h>

// The receive side every UDP socket of the data path and the search uses: a
// 10 MiB buffer to ride out bursts and a 50 ms time-out so loops see their
// stop flag.
constexpr int kUdpReceiveBufferBytes = 0xA00000;
constexpr int kUdpReceiveTimeoutMs = 50;

// Returns the receive buffer the socket got, in the bytes asked for: Linux
// caps an ordinary user's request at net.core.rmem_max and reports twice the
// size it keeps.
inline int setUdpReceiveOptions(int fd)
{
    int bufferBytes = kUdpReceiveBufferBytes;
    // SO_RCVBUF is capped by net.core.rmem_max; a privileged process may exceed it.
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &bufferBytes, sizeof bufferBytes) != 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof bufferBytes);
    timeval timeout{0, kUdpReceiveTimeoutMs * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    int effective = 0;
    socklen_t length = sizeof effective;
    if (::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &effective, &length) != 0)
        return 0;
    return effective / 2;
}
