/*
 * Runs a simulator as a child process and supplies the UDP and TCP sockets and the command frames
 * for talking to it. SimProcess::start returns true once the ready line has appeared in the
 * child's output. A frame built in Frames is a plain byte array, ready to pass to
 * CommandClient::send after connectTo has succeeded. The loops that wait for output, datagrams or
 * stream bytes recompute the time left from one timer, so a timeout bounds the whole call and not
 * each read.
 */
#include "SimClient.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

using namespace KtForwardSDK;

namespace {

sockaddr_in socketAddress(const QString &address, uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, address.toLatin1().constData(), &a.sin_addr);
    return a;
}

// Also true on hangup or a socket error, because poll reports those unasked; the read that follows
// then tells the caller which it was.
bool waitReadable(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

} // namespace

bool SimProcess::start(const QStringList &arguments)
{
    // Merging makes stderr text visible to output() and waitForOutput() too.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral(SONAR_SIM_PATH), arguments);
    // Generous: a sanitizer build of the head takes seconds to start on a busy machine.
    if (!m_process.waitForStarted(20000))
        return false;
    return waitForOutput(QStringLiteral("sonar-sim ready"), 20000);
}

SimProcess::~SimProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        // Collects the exit after a kill, so that the QProcess member is not destroyed with its
        // child still running.
        m_process.waitForFinished(1000);
    }
}

QString SimProcess::output()
{
    // readAll drains the process buffer, so the text is accumulated here and stays searchable from
    // the beginning.
    m_output += QString::fromUtf8(m_process.readAll());
    return m_output;
}

// Searches everything printed since the start, so text that has already appeared matches at once;
// waiting for a second occurrence of the same text does not work.
bool SimProcess::waitForOutput(const QString &text, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!output().contains(text)) {
        const int left = timeoutMs - int(timer.elapsed());
        // One last drain catches text printed just before the process exited or time ran out.
        if (left <= 0 || m_process.state() == QProcess::NotRunning)
            return output().contains(text);
        // Sleeps in slices of at most 100 ms so that the exit of the process is noticed long
        // before a large timeout ends.
        m_process.waitForReadyRead(std::min(left, 100));
    }
    return true;
}

UdpEndpoint::UdpEndpoint(const QString &address)
{
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    int bytes = 64 * 1024 * 1024;
    // The forced variant may exceed the system limit but needs privileges; without them the plain
    // option applies, capped by the kernel.
    if (::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) != 0)
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    // Port 0 lets the kernel pick a free port; getsockname then reads back which one.
    sockaddr_in local = socketAddress(address, 0);
    socklen_t length = sizeof local;
    if (::bind(m_fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0
        || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&local), &length) != 0) {
        ::close(m_fd);
        // A negative descriptor marks a failed bind and keeps the destructor from closing it
        // again.
        m_fd = -1;
        return;
    }
    m_port = ntohs(local.sin_port);
}

UdpEndpoint::~UdpEndpoint()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool UdpEndpoint::sendTo(const QString &address, uint16_t port, const QByteArray &bytes)
{
    const sockaddr_in to = socketAddress(address, port);
    return ::sendto(m_fd, bytes.constData(), std::size_t(bytes.size()), 0,
                    reinterpret_cast<const sockaddr *>(&to), sizeof to)
        == bytes.size();
}

std::vector<Datagram> UdpEndpoint::receive(std::size_t count, int timeoutMs)
{
    std::vector<Datagram> out;
    QElapsedTimer timer;
    timer.start();
    // Larger than any UDP payload over IPv4, so no datagram is truncated.
    QByteArray buffer(65536, '\0');
    while (out.size() < count) {
        const int left = timeoutMs - int(timer.elapsed());
        if (left <= 0 || !waitReadable(m_fd, left))
            break;
        sockaddr_in from{};
        // Reset for each datagram, since recvfrom overwrites it with the actual address size.
        socklen_t length = sizeof from;
        const ssize_t n = ::recvfrom(m_fd, buffer.data(), std::size_t(buffer.size()), 0,
                                     reinterpret_cast<sockaddr *>(&from), &length);
        if (n < 0)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        // An empty datagram (n is 0) is kept and counted like any other.
        out.push_back({buffer.left(int(n)), QString::fromLatin1(text)});
    }
    return out;
}

CommandClient::~CommandClient()
{
    close();
}

bool CommandClient::connectTo(const QString &address, uint16_t port)
{
    close();
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Sends small command frames at once, without waiting to coalesce them.
    const int on = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const sockaddr_in to = socketAddress(address, port);
    if (::connect(m_fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0) {
        close();
        return false;
    }
    return true;
}

void CommandClient::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool CommandClient::send(const QByteArray &frame)
{
    // MSG_NOSIGNAL turns a write to a closed peer into a false result instead of a SIGPIPE that
    // would end the test process. A partial write also returns false.
    return m_fd >= 0
        && ::send(m_fd, frame.constData(), std::size_t(frame.size()), MSG_NOSIGNAL) == frame.size();
}

// Returns whatever one read yields, up to 8192 bytes, which need not line up with frame
// boundaries. An empty result with closed false means a timeout or no connection; closed true
// means the peer ended the stream or the read failed. The descriptor stays open either way.
QByteArray CommandClient::receive(int timeoutMs, bool *closed)
{
    if (closed)
        *closed = false;
    if (m_fd < 0 || !waitReadable(m_fd, timeoutMs))
        return {};
    QByteArray buffer(8192, '\0');
    const ssize_t n = ::recv(m_fd, buffer.data(), std::size_t(buffer.size()), 0);
    if (n <= 0) {
        if (closed)
            *closed = true;
        return {};
    }
    return buffer.left(int(n));
}

// Gathers reads until at least size bytes are there; on timeout or a closed stream it returns the
// shorter part it has, so check the length.
QByteArray CommandClient::receiveExactly(std::size_t size, int timeoutMs)
{
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (std::size_t(out.size()) < size) {
        const int left = timeoutMs - int(timer.elapsed());
        if (left <= 0)
            break;
        bool closed = false;
        out += receive(left, &closed);
        if (closed)
            break;
    }
    return out;
}

namespace Frames {

namespace {
QByteArray header(uint8_t code)
{
    return QByteArray("CMD", 3) + char(code);
}
template<typename T>
QByteArray with(QByteArray frame, T v)
{
    // Appends the value's raw bytes in host order, without padding, so the type of T alone fixes
    // the field width.
    frame.append(reinterpret_cast<const char *>(&v), int(sizeof v));
    return frame;
}
} // namespace

QByteArray bare(uint8_t code) { return header(code); }
QByteArray u8(uint8_t code, uint8_t v) { return with(header(code), v); }
QByteArray u16(uint8_t code, uint16_t v) { return with(header(code), v); }
QByteArray u32(uint8_t code, uint32_t v) { return with(header(code), v); }
QByteArray u64(uint8_t code, uint64_t v) { return with(header(code), v); }
QByteArray f32(uint8_t code, float v) { return with(header(code), v); }
QByteArray f32x3(uint8_t code, float a, float b, float c)
{
    return with(with(with(header(code), a), b), c);
}
QByteArray u8f32(uint8_t code, uint8_t v, float x) { return with(with(header(code), v), x); }
QByteArray aesa(uint8_t code, uint8_t a, uint8_t b)
{
    return header(code) + char(0) + char(a) + char(0) + char(b);
}
QByteArray aesaF32(uint8_t code, uint8_t a, float x)
{
    return with(header(code) + char(0) + char(a) + char(0), x);
}

QByteArray receiveAddress(const QString &dotted, uint16_t port)
{
    const QStringList parts = dotted.split(QLatin1Char('.'));
    QByteArray frame = header(SetRecvAddress);
    for (int i = 3; i >= 0; --i)
        frame += char(parts.value(i).toInt());
    return with(frame, port);
}

QByteArray image(uint8_t code, const QByteArray &file)
{
    // The length field counts the whole frame: 4 header bytes, 4 for the field itself, then the
    // file. A 100-byte file gives 108.
    return with(header(code), uint32_t(file.size() + 8)) + file;
}

// Builds a sample frame whose size matches commandFrameLength(code), for instance 11 = 4 header
// bytes + 3 single bytes + a 4-byte float. A length without a case here yields an empty array.
QByteArray anyOf(uint8_t code)
{
    switch (commandFrameLength(code)) {
    case 4: return bare(code);
    case 5: return u8(code, 1);
    case 6: return u16(code, 64);
    case 8:
        // Several layouts share 8 bytes, so the code itself decides between four single bytes, an
        // integer and a float.
        if (code == 86)
            return aesa(code, 1, 2);
        return code == DefaultIp ? u32(code, 0x0A4D0002u) : f32(code, 1.0f);
    case 10: return receiveAddress(QStringLiteral("127.0.0.1"), 5008);
    case 11: return aesaF32(code, 1, 2.0f);
    case 12: return u64(code, 1700000000000ull);
    case 16: return f32x3(code, 0, 0.1f, 30);
    default: return {};
    }
}

} // namespace Frames
