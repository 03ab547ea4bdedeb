/*
 * Carries commands to the sonar over one TCP socket: a small frame goes out and one receive takes
 * the answer. The sendCMD overloads stand for one parameter form apiece; they test for a socket,
 * build a Frame and leave the exchange to sendAndRecvActive, except the bulk read, which receives
 * into the caller's buffer. m_socket ties the methods together: openConnection sets it, the
 * commands use it and closeSocket resets it. A connect must therefore come first, or commands
 * return NoSocket.
 */
#include "KtForwardCMD.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>

namespace KtForwardSDK {

namespace {

// Codes each parameter form accepts; anything else is refused before a byte is written.
constexpr uint8_t kBareCodes[] = { 25, 30, 32, 33, 37, 77, 78 };
constexpr uint8_t kByteCodes[] = { 1, 5, 6, 11, 16, 17, 18, 21, 22, 24, 29, 31, 39, 40, 48, 49 };
constexpr uint8_t kU16Codes[] = { 35, 112 };
constexpr uint8_t kU32Codes[] = { 36 };
constexpr uint8_t kFloatCodes[] = { 2, 9, 12, 19, 20, 26, 27, 38, 41, 42, 138 };
constexpr uint8_t kThreeFloatCodes[] = { 23 };
constexpr uint8_t kU64Codes[] = { 28 };
constexpr uint8_t kAddressCodes[] = { 0 };
// 78 is in the bare list as well: the overload the caller picks decides whether the answer is
// tested as an acknowledgement or handed over as data.
constexpr uint8_t kBulkReadCodes[] = { 64, 78 };
constexpr uint8_t kAesaByteCodes[] = { 86 };
constexpr uint8_t kAesaFloatCodes[] = { 81, 82, 83, 85 };

// Takes the array by reference so that its length is deduced; a code added to a list needs no
// count changed.
template<std::size_t N> bool accepts(const uint8_t (&codes)[N], KfCMDInfo code)
{
    return std::find(std::begin(codes), std::end(codes), uint8_t(code)) != std::end(codes);
}

// Builds one frame: "CMD", the code, then little-endian fields written at
// any offset (floats sit unaligned in some forms).
class Frame {
public:
    explicit Frame(KfCMDInfo code)
    {
        std::copy(kFrameMagic.begin(), kFrameMagic.end(), m_bytes);
        m_bytes[3] = uint8_t(code);
    }
    Frame &u8(uint8_t v)
    {
        m_bytes[m_length++] = v;
        return *this;
    }
    // Shifts instead of copying memory, so the wire order does not depend on the host: le(0x1234,
    // 2) appends 34 12.
    Frame &le(uint64_t v, int width)
    {
        for (int i = 0; i < width; ++i)
            m_bytes[m_length++] = uint8_t(v >> (8 * i));
        return *this;
    }
    // Sends the bit pattern, not a converted number: 1.0f is 0x3F800000 and goes out as 00 00 80
    // 3F.
    Frame &f32(float x)
    {
        uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        return le(bits, 4);
    }
    const uint8_t *data() const { return m_bytes; }
    std::size_t size() const { return m_length; }

private:
    // The append methods do not check for room. The longest form, three floats after the header,
    // takes 4 + 12 = 16 bytes and fills this exactly, so a longer form needs a larger array.
    uint8_t m_bytes[16] = {};
    std::size_t m_length = kFrameHeaderSize;
};

bool setBlocking(int fd, bool blocking)
{
    // The present flags are read first so that only O_NONBLOCK changes.
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0)
        return false;
    return ::fcntl(fd, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK)) == 0;
}

// Waits until a non-blocking connect has ended, one way or the other;
// false on time-out or a failed wait.
bool waitWritable(int fd, int timeoutMs)
{
    pollfd p { fd, POLLOUT, 0 };
    for (;;) {
        // A positive result also covers error and hang-up events, so the caller still has to find
        // out whether the connect succeeded. A wait broken by a signal starts again with the full
        // timeoutMs.
        const int r = ::poll(&p, 1, timeoutMs);
        if (r > 0)
            return true;
        if (r == 0 || errno != EINTR)
            return false;
    }
}

// Takes dotted IPv4 text only; a host name fails here, without a lookup.
bool parseIPv4(const std::string &text, in_addr &address)
{
    return ::inet_pton(AF_INET, text.c_str(), &address) == 1;
}

} // namespace

KtForwardCMD::KtForwardCMD(const std::string &deviceAddress, uint16_t devicePort)
    : m_deviceAddress(deviceAddress)
    , m_devicePort(devicePort)
{
}

KtForwardCMD::~KtForwardCMD()
{
    closeSocket();
}

std::string KtForwardCMD::getVersion() const
{
    return "3.4";
}

void KtForwardCMD::closeSocket()
{
    // The test and the reset make repeated calls harmless, so a disconnect followed by the
    // destructor closes the descriptor once.
    if (m_socket != kInvalidSocket) {
        ::close(int(m_socket));
        m_socket = kInvalidSocket;
    }
}

void KtForwardCMD::disconnectDevice()
{
    closeSocket();
}

KfCMDRet KtForwardCMD::connectDevice()
{
    return openConnection(nullptr);
}

KfCMDRet KtForwardCMD::connectDevice(const std::string &localAddress)
{
    return openConnection(&localAddress);
}

KfCMDRet KtForwardCMD::openConnection(const std::string *localAddress)
{
    // An earlier connection ends here even if the new attempt then fails.
    closeSocket();
    sockaddr_in remote {};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(m_devicePort);
    if (!parseIPv4(m_deviceAddress, remote.sin_addr))
        return ConnectFailed;

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return ConnectFailed;
    // Stored before any later step can fail, so closeSocket can reach the descriptor whichever way
    // this method returns.
    m_socket = TYPE_SOCKET(fd);

    // A failed bind or a refused connect leaves the socket open (commands
    // then fail to send); the next connect, disconnectDevice or the
    // destructor closes it.
    if (localAddress) {
        sockaddr_in local {};
        local.sin_family = AF_INET;
        // Port 0 lets the system choose a free local port; only the address is fixed.
        local.sin_port = 0;
        if (!parseIPv4(*localAddress, local.sin_addr)
            || ::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0)
            return ConnectFailed;
    }

    // Non-blocking for the connect alone, so that kConnectTimeoutMs bounds the wait instead of the
    // system's own, longer limit.
    if (!setBlocking(fd, false))
        return ConnectFailed;
    // Only a wait that ends without an event closes the socket here. A connect that failed at once
    // with another error falls through to the getpeername test.
    if (::connect(fd, reinterpret_cast<sockaddr *>(&remote), sizeof remote) != 0
        && errno == EINPROGRESS && !waitWritable(fd, kConnectTimeoutMs)) {
        closeSocket();
        return ConnectFailed;
    }
    // Writable does not mean connected: a refused connect is writable too.
    sockaddr_in peer {};
    socklen_t peerLength = sizeof peer;
    // Fails on a socket without a peer, which tells a refused connect from an established one.
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerLength) != 0)
        return ConnectFailed;

    // The send and receive time-outs set below act on blocking calls, so the socket has to be
    // switched back.
    setBlocking(fd, true);
    // The whole time-out goes into the microseconds field, which must stay below one second:
    // kCommandTimeoutMs has to be under 1000.
    const timeval timeout { 0, kCommandTimeoutMs * 1000 };
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    return Ok;
}

KfCMDRet KtForwardCMD::sendAndRecvActive(const uint8_t *frame, std::size_t length)
{
    const int fd = int(m_socket);
    // MSG_NOSIGNAL: a head that went away must give SendFailed, not end the process.
    if (::send(fd, frame, length, MSG_NOSIGNAL) < 1)
        return SendFailed;

    // Zero-filled first, so a three-byte "OK\n" still matches the four-byte acknowledgement.
    uint8_t reply[kReplyBufferSize] = {};
    ssize_t received;
    // Repeats only after a signal. A time-out gives a negative count and a closed connection gives
    // 0; both end as RecvFailed.
    do {
        received = ::recv(fd, reply, sizeof reply, 0);
    } while (received < 0 && errno == EINTR);
    if (received <= 0)
        return RecvFailed;
    // Compares the first four bytes only, and the zero after the newline counts: "OK\n" followed
    // by other text is a BadReply.
    return std::equal(kAcknowledgement.begin(), kAcknowledgement.end(), reply) ? Ok : BadReply;
}

KfCMDRet KtForwardCMD::sendCMD(KfCMDInfo code)
{
    // The socket is tested before the code, so without a connection even an unknown code gives
    // NoSocket.
    if (m_socket == kInvalidSocket)
        return NoSocket;
    if (!accepts(kBareCodes, code))
        return CodeRejected;
    const Frame f(code);
    return sendAndRecvActive(f.data(), f.size());
}

KfCMDRet KtForwardCMD::sendCMD(KfCMDInfo code, uint8_t value)
{
    if (m_socket == kInvalidSocket)
        return NoSocket;
    if (!accepts(kByteCodes, code))
        return CodeRejected;
    Frame f(code);
    f.u8(value);
    return sendAndRecvActive(f.data(), f.size());
}

KfCMDRet KtForwardCMD::sendCMD(KfCMDInfo code, uint8_t value, float x)
{
    if (m_socket == kInvalidSocket)
        return NoSocket;
    Frame f(code);
    f.u8(value).f32(x);
    return sendAndRecvActive(f.data(), f.size());
}

// The argument's type selects the form and thereby the frame length, so callers need to pass
// exactly a uint16_t. A value of 300 goes out as 2C 01.
KfCMDRet KtForwardCMD::sendCMD(KfCMDInfo code, uint16_t value)
{
    if (m_socket == kInvalidSocket)
        return NoSocket;
    if (!accepts(kU16Codes, code))
        return CodeRejected;
    Frame f(code);
    f.le(value, 2);
    return sendAndRecvActive(f.data(), f.size());
}

KfCMDRet KtForwardCMD::sendCMD(KfCMDInfo code, uint32_t value)
{
    if (m_socket == kInvalidSocket)
        return NoSocket;
    if (!accepts(kU32Codes, code))
        return CodeRejected;
    Frame f(code);
    f.le(value, 4);
    return sendAndRecvActive(f.data(), f.size());
}

KfCMDRet KtForwardCMD::sendCMD(KfCMDInfo code, float x)
{
    if (m_socket == kInvalidSocket)
        return NoSocket;
    if (!accepts(kFloatCodes, code))
        return CodeRejected;
    Frame f(code);
    f.f32(x);
    return sendAndRecvActive(f.data(), f.size());
}

KfCMDRet KtForwardCMD::sendCMD(KfCMDInfo code, float a, float b, float c)
{
    if (m_socket == kInvalidSocket)
        return NoSocket;
    if (!accepts(kThreeFloatCodes, code))
        return CodeRejected;
    Frame f(code);
    f.f32(a).f32(b).f32(c);
    return sendAndRecvActive(f.data(), f.size());
}

KfCMDRet KtForwardCMD::sendCMD(KfCMDInfo code, uint64_t value)
{
    if (m_socket == kInvalidSocket)
        return NoSocket;
    if (!accepts(kU64Codes, code))
        return CodeRejected;
    Frame f(code);
    f.le(value, 8);
    return sendAndRecvActive(f.data(), f.size());
}

// ip must point to four octets in dotted order. Octets 1, 2, 3, 4 with port 5000 become 4, 3, 2, 1
// and then 88 13, since the port travels low byte first.
KfCMDRet KtForwardCMD::sendCMD(KfCMDInfo code, const uint8_t *ip, uint16_t port)
{
    if (m_socket == kInvalidSocket)
        return NoSocket;
    // Without an address there is nothing to send.
    if (!accepts(kAddressCodes, code) || !ip)
        return CodeRejected;
    Frame f(code);
    for (uint8_t octet : reversedOctets({ ip[0], ip[1], ip[2], ip[3] }))
        f.u8(octet);
    f.le(port, 2);
    return sendAndRecvActive(f.data(), f.size());
}

// dst must have room for kParamBlockSize bytes, whatever the code. The answer is not compared with
// the acknowledgement.
KfCMDRet KtForwardCMD::sendCMD(KfCMDInfo code, void *dst)
{
    if (m_socket == kInvalidSocket)
        return NoSocket;
    if (!accepts(kBulkReadCodes, code) || !dst)
        return CodeRejected;
    const Frame f(code);
    const int fd = int(m_socket);
    if (::send(fd, f.data(), f.size(), MSG_NOSIGNAL) < 1)
        return SendFailed;
    // Whatever one receive brings, up to the block size; its length is not reported.
    ssize_t received;
    do {
        received = ::recv(fd, dst, kParamBlockSize, 0);
    } while (received < 0 && errno == EINTR);
    return Ok;
}

KfCMDRet KtForwardCMD::AESAsendCMD(KfCMDInfo code, uint8_t a, uint8_t b)
{
    if (m_socket == kInvalidSocket)
        return NoSocket;
    if (!accepts(kAesaByteCodes, code))
        return CodeRejected;
    Frame f(code);
    // Each value follows a zero byte: a = 1 and b = 2 give 00 01 00 02, a frame of 8 bytes.
    f.u8(0).u8(a).u8(0).u8(b);
    return sendAndRecvActive(f.data(), f.size());
}

KfCMDRet KtForwardCMD::AESAsendCMD(KfCMDInfo code, uint8_t a, float x)
{
    if (m_socket == kInvalidSocket)
        return NoSocket;
    if (!accepts(kAesaFloatCodes, code))
        return CodeRejected;
    Frame f(code);
    // The float starts at byte 7 of the frame, off any 4-byte boundary, and brings the length to
    // 11.
    f.u8(0).u8(a).u8(0).f32(x);
    return sendAndRecvActive(f.data(), f.size());
}

} // namespace KtForwardSDK
