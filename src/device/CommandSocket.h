#pragma once

// Operations on the command connection's socket handle that the command
// layer performs itself, outside the command forms: the raw frames (version
// query, firmware images) and the endpoint names it logs after a connect.

#include "sdk/CommandProtocol.h"

#include <QString>

#include <cstddef>

namespace CommandSocket {

// One send call; the number of bytes written, or -1.
long long sendRaw(KtForwardSDK::TYPE_SOCKET socket, const void *data, std::size_t length);
// Bounds how long a send may wait for room in the socket buffer.
void setSendTimeout(KtForwardSDK::TYPE_SOCKET socket, int milliseconds);

// The head closed or reset the connection (or there is no socket), told
// without sending or reading anything: bytes waiting to be read stay there.
bool peerClosed(KtForwardSDK::TYPE_SOCKET socket);

struct Endpoint {
    QString address;
    quint16 port = 0;
};
Endpoint peerEndpoint(KtForwardSDK::TYPE_SOCKET socket);
Endpoint localEndpoint(KtForwardSDK::TYPE_SOCKET socket);

} // namespace CommandSocket
