/*
 * Runs a TCP server for one client at a time on its own thread, turning received bytes into
 * recorded frames and scripted replies. loop polls the sockets, takeFrames cuts and records the
 * frames, answerFor picks an answer and play carries it out, all on that thread. Tests reach the
 * shared state under m_mutex or through atomics, and wait on m_changed for frames, closes and
 * resets.
 */
#include "ScriptedPeer.h"

#include "sdk/CommandProtocol.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

using namespace KtForwardSDK;

Bytes bytesOf(const std::string &text)
{
    return Bytes(text.begin(), text.end());
}

Bytes ackBytes()
{
    return Bytes(kAcknowledgement.begin(), kAcknowledgement.end());
}

// If bind or listen fails, no thread is started and m_listenFd stays -1, so listening() is false
// and port() is 0.
ScriptedPeer::ScriptedPeer(uint16_t port, const std::string &address)
{
    // Filled in before the thread exists, so no lock is needed; setAnswer can replace these later.
    m_byCode[VersionQuery] = silent();
    m_byCode[AppUpgrade] = silent();
    m_byCode[ReceiverUpgrade] = silent();

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return;
    }
    // With port 0 the kernel chose the port, so it is read back here for port() to report.
    socklen_t length = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &length);
    m_port = ntohs(a.sin_port);
    m_listenFd = fd;
    // Started last, because loop reads m_listenFd without a lock.
    m_thread = std::thread([this] { loop(); });
}

ScriptedPeer::~ScriptedPeer()
{
    // loop checks the flag once a pass, so the join may have to wait out a running delay. The
    // sockets are closed only after it, when nothing polls them any more.
    m_running = false;
    if (m_thread.joinable())
        m_thread.join();
    if (m_clientFd >= 0)
        ::close(m_clientFd);
    if (m_listenFd >= 0)
        ::close(m_listenFd);
}

void ScriptedPeer::queueAnswer(Answer a)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.push_back(std::move(a));
}

void ScriptedPeer::setAnswer(uint8_t code, Answer a)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_byCode[code] = std::move(a);
}

void ScriptedPeer::setDefaultAnswer(Answer a)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_default = std::move(a);
}

void ScriptedPeer::setFixedFrameLength(std::size_t length)
{
    m_fixedFrameLength = length;
}

void ScriptedPeer::setReadPauseMs(int milliseconds)
{
    m_readPauseMs = milliseconds;
    // A fixed, small receive buffer (inherited by the accepted connection):
    // otherwise the kernel would take most of an image at once.
    const int size = 64 * 1024;
    // Accepted connections inherit the size, so the pause has to be set before the client
    // connects.
    if (milliseconds > 0 && m_listenFd >= 0)
        ::setsockopt(m_listenFd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

// False without a client or when not all bytes were taken. The lock is held during the send so
// that the peer's thread cannot close the descriptor meanwhile, and MSG_NOSIGNAL turns a broken
// connection into an error instead of a SIGPIPE.
bool ScriptedPeer::sendNow(const Bytes &bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_clientFd >= 0
        && ::send(m_clientFd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
}

// Only the peer's thread closes the client socket, so it never polls a
// descriptor that another thread has closed.
void ScriptedPeer::resetConnection()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // A client's connect returns before this thread has accepted it.
    m_changed.wait_for(lock, std::chrono::seconds(2), [&] { return m_clientFd >= 0; });
    // loop serves the request at the start of a pass. resetNow clears the flag even when there is
    // no client, so the wait below also ends if the connection has gone by then.
    m_resetRequested = true;
    m_changed.wait_for(lock, std::chrono::seconds(2), [&] { return !m_resetRequested; });
}

void ScriptedPeer::resetNow()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_resetRequested = false;
    if (m_clientFd < 0)
        return;
    // Lingering for zero seconds makes close drop unsent data and send a reset instead of an
    // orderly end.
    const linger abortive { 1, 0 };
    ::setsockopt(m_clientFd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    ::close(m_clientFd);
    // takeFrames sees from this that the connection is gone. A reset made here does not count in
    // m_closedByClient.
    m_clientFd = -1;
}

std::vector<Bytes> ScriptedPeer::frames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

std::vector<std::chrono::steady_clock::time_point> ScriptedPeer::frameTimes() const
{
    std::lock_guard lock(m_mutex);
    return m_frameTimes;
}

// count is the total since the peer was created, not the number of new frames, so the call returns
// at once if that many were already recorded.
bool ScriptedPeer::waitForFrames(std::size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(
        lock, std::chrono::milliseconds(timeoutMs), [&] { return m_frames.size() >= count; });
}

int ScriptedPeer::connections() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connections;
}

int ScriptedPeer::closedByClient() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_closedByClient;
}

bool ScriptedPeer::waitForClientClose(int count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(
        lock, std::chrono::milliseconds(timeoutMs), [&] { return m_closedByClient >= count; });
}

std::string ScriptedPeer::clientAddress() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_clientAddress;
}

// A queued answer is used once, for whichever frame comes next, whatever its code. The answer is
// returned as a copy, so play can sleep without holding the lock.
ScriptedPeer::Answer ScriptedPeer::answerFor(uint8_t code)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_queue.empty()) {
        Answer a = m_queue.front();
        m_queue.pop_front();
        return a;
    }
    const auto it = m_byCode.find(code);
    return it != m_byCode.end() ? it->second : m_default;
}

// The delays hold up the peer's thread, so nothing is read or accepted meanwhile. m_mutex must not
// be held here, since resetNow locks it.
void ScriptedPeer::play(int fd, const Answer &a)
{
    if (a.delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(a.delayMs));
    if (!a.reply.empty())
        ::send(fd, a.reply.data(), a.reply.size(), MSG_NOSIGNAL);
    if (a.laterDelayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(a.laterDelayMs));
    if (!a.laterReply.empty())
        ::send(fd, a.laterReply.data(), a.laterReply.size(), MSG_NOSIGNAL);
    if (a.resetAfter)
        resetNow();
}

// Splits complete frames off the front of pending: the code decides the
// length, image frames carry theirs; anything unrecognised is one frame.
void ScriptedPeer::takeFrames(int fd, Bytes &pending)
{
    for (;;) {
        if (pending.size() < kFrameHeaderSize)
            return;
        const uint8_t code = pending[3];
        std::size_t length = pending.size();
        // With a fixed length of 100, 250 pending bytes give two frames and leave 50 for the next
        // read.
        if (m_fixedFrameLength != 0) {
            length = m_fixedFrameLength;
        } else if (std::memcmp(pending.data(), kFrameMagic.data(), kFrameMagic.size()) == 0) {
            if (code == AppUpgrade || code == ReceiverUpgrade) {
                // The total length is not complete yet; the bytes stay in pending until more
                // arrive.
                if (pending.size() < kImageFrameHeaderSize)
                    return;
                uint32_t total;
                std::memcpy(&total, pending.data() + 4, 4);
                // A total of 0 would otherwise cut off an empty frame, remove nothing from pending
                // and loop forever.
                length = std::max<std::size_t>(total, kImageFrameHeaderSize);
            } else if (code == ParamQuery) {
                length = 4;
            } else if (commandFrameLength(code) != 0) {
                length = commandFrameLength(code);
            }
        }
        if (pending.size() < length)
            return;
        Bytes frame(pending.begin(), pending.begin() + std::ptrdiff_t(length));
        pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(length));
        {
            // Recorded and announced before the answer is played, so a client that has its reply
            // can rely on the frame being in frames().
            std::lock_guard<std::mutex> lock(m_mutex);
            m_frames.push_back(frame);
            m_frameTimes.push_back(std::chrono::steady_clock::now());
        }
        m_changed.notify_all();
        play(fd, answerFor(code));
        std::lock_guard<std::mutex> lock(m_mutex);
        // play may have reset the connection; the bytes left over belonged to it and are dropped.
        if (m_clientFd != fd) {
            pending.clear();
            return;
        }
    }
}

void ScriptedPeer::loop()
{
    Bytes pending;
    std::vector<uint8_t> chunk(1 << 16);
    while (m_running) {
        if (m_resetRequested) {
            resetNow();
            m_changed.notify_all();
        }
        int clientFd;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            clientFd = m_clientFd;
        }
        pollfd fds[2] = { { m_listenFd, POLLIN, 0 }, { clientFd, POLLIN, 0 } };
        // The 20 ms limit bounds how long an idle peer takes to notice a stop or a reset request.
        // Without a client only the listening socket is polled.
        if (::poll(fds, clientFd >= 0 ? 2 : 1, 20) <= 0)
            continue;
        if (clientFd >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t n = ::recv(clientFd, chunk.data(), chunk.size(), 0);
            // Zero is an orderly close and a negative result an error such as a reset; both count
            // as closed by the client.
            if (n <= 0) {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_clientFd == clientFd) {
                    ::close(m_clientFd);
                    m_clientFd = -1;
                    ++m_closedByClient;
                }
                m_changed.notify_all();
            } else {
                pending.insert(pending.end(), chunk.begin(), chunk.begin() + n);
                takeFrames(clientFd, pending);
                if (const int pause = m_readPauseMs; pause > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
            }
        }
        // After the old connection's end, so a client that reconnects is seen closing first.
        if (fds[0].revents & POLLIN) {
            sockaddr_in a {};
            socklen_t length = sizeof a;
            const int fd
                = ::accept4(m_listenFd, reinterpret_cast<sockaddr *>(&a), &length, SOCK_CLOEXEC);
            if (fd >= 0) {
                char text[INET_ADDRSTRLEN] = {};
                ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
                std::lock_guard<std::mutex> lock(m_mutex);
                // A new client replaces one that is still open, without counting it as closed by
                // the client. Clearing pending below keeps half a frame of the old stream from
                // being joined to the new one.
                if (m_clientFd >= 0)
                    ::close(m_clientFd);
                m_clientFd = fd;
                m_clientAddress = text;
                ++m_connections;
                pending.clear();
            }
            m_changed.notify_all();
        }
    }
}
