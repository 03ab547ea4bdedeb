#pragma once

// Client end of the sonar's TCP command channel: opens the connection, builds
// the "CMD" frames of each parameter form and checks the head's
// acknowledgement. Qt-free on purpose: it is the device SDK that third-party
// programs link, so its overload set and result values do not change.

#include "CommandProtocol.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace KtForwardSDK {

constexpr int kConnectTimeoutMs = 1000;
// Bounds both waiting for the acknowledgement and a send stuck on a full
// socket buffer, so one command never holds its caller much longer.
constexpr int kCommandTimeoutMs = 500;

class KtForwardCMD {
public:
    // Stores the address and port; no connection is opened yet.
    KtForwardCMD(const std::string &deviceAddress, uint16_t devicePort);
    ~KtForwardCMD();

    // One instance owns one socket: copies would close it twice.
    KtForwardCMD(const KtForwardCMD &) = delete;
    KtForwardCMD &operator=(const KtForwardCMD &) = delete;

    KfCMDRet connectDevice();
    // Binds to the given local IPv4 address first, so the connection leaves
    // through that interface.
    KfCMDRet connectDevice(const std::string &localAddress);
    void disconnectDevice();
    TYPE_SOCKET getCMDSocket() const { return m_socket; }
    std::string getVersion() const;

    KfCMDRet sendCMD(KfCMDInfo code);
    KfCMDRet sendCMD(KfCMDInfo code, uint8_t value);
    KfCMDRet sendCMD(KfCMDInfo code, uint8_t value, float x);
    KfCMDRet sendCMD(KfCMDInfo code, uint16_t value);
    KfCMDRet sendCMD(KfCMDInfo code, uint32_t value);
    KfCMDRet sendCMD(KfCMDInfo code, float x);
    KfCMDRet sendCMD(KfCMDInfo code, float a, float b, float c);
    KfCMDRet sendCMD(KfCMDInfo code, uint64_t value);
    // ip holds the four octets in dotted order; they travel reversed.
    KfCMDRet sendCMD(KfCMDInfo code, const uint8_t *ip, uint16_t port);
    // Bulk read: dst must have room for kParamBlockSize bytes. The reply is
    // copied as it comes, without an acknowledgement check.
    KfCMDRet sendCMD(KfCMDInfo code, void *dst);
    KfCMDRet AESAsendCMD(KfCMDInfo code, uint8_t a, uint8_t b);
    KfCMDRet AESAsendCMD(KfCMDInfo code, uint8_t a, float x);

private:
    KfCMDRet openConnection(const std::string *localAddress);
    KfCMDRet sendAndRecvActive(const uint8_t *frame, std::size_t length);
    void closeSocket();

    TYPE_SOCKET m_socket = kInvalidSocket;
    std::string m_deviceAddress;
    uint16_t m_devicePort;
};

} // namespace KtForwardSDK
