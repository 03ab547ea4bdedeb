#pragma once

#include <sys/socket.h>
#include <sys/time.h>

// The receive side every UDP socket of the data path and the search uses: a
// 10 MiB buffer to ride out bursts and a 50 ms time-out so loops see their
// stop flag.
constexpr int kUdpReceiveBufferBytes = 0xA00000;
constexpr int kUdpReceiveTimeoutMs = 50;

inline void setUdpReceiveOptions(int fd)
{
    int bufferBytes = kUdpReceiveBufferBytes;
    // SO_RCVBUF is capped by net.core.rmem_max; a privileged process may exceed it.
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &bufferBytes, sizeof bufferBytes) != 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof bufferBytes);
    timeval timeout{0, kUdpReceiveTimeoutMs * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
}
