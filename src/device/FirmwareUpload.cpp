/*
 * Sends an image frame to a borrowed socket descriptor from a worker thread. run() waits in short
 * slices for room, sends a chunk and posts reports, which post() queues to the object's own
 * thread. There the generation number decides whether a report still counts. The thread stays
 * joinable until its last report is handled or cancel() joins it, and start() refuses a new upload
 * until then.
 */
#include "FirmwareUpload.h"

#include <QElapsedTimer>

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

namespace {
constexpr int kWaitSliceMs = 50;
constexpr qint64 kChunkSize = 64 * 1024;
constexpr qint64 kProgressIntervalMs = 100;
} // namespace

FirmwareUpload::FirmwareUpload(QObject *parent)
    : QObject(parent)
{
}

FirmwareUpload::~FirmwareUpload()
{
    // The worker uses this object's members, and destroying a joinable std::thread would end the
    // process.
    cancel();
}

bool FirmwareUpload::start(KtForwardSDK::TYPE_SOCKET socket, QByteArray frame)
{
    if (socket == KtForwardSDK::kInvalidSocket)
        return false;
    if (isRunning())
        return false;
    // Cleared only here, where no worker exists, so a running upload cannot lose its cancel
    // request.
    m_cancel = false;
    const quint64 generation = ++m_generation;
    m_thread = std::thread([this, fd = int(socket), frame = std::move(frame), generation] {
        run(fd, frame, generation);
    });
    return true;
}

void FirmwareUpload::cancel()
{
    // Joining alone is not enough: reports may already wait in the event queue, and the new number
    // makes them stale.
    ++m_generation;
    m_cancel = true;
    join();
}

void FirmwareUpload::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void FirmwareUpload::post(quint64 generation, bool done, bool complete, qint64 sent, qint64 total)
{
    QMetaObject::invokeMethod(
        this,
        [this, generation, done, complete, sent, total] {
            if (generation != m_generation)
                return;
            if (!done) {
                emit progress(sent, total);
                return;
            }
            // Joined before the signal, so a slot connected to finished() can already start the
            // next upload.
            join(); // the thread has posted its last word and is ending
            emit finished(complete, sent, total);
        },
        Qt::QueuedConnection);
}

void FirmwareUpload::run(int fd, QByteArray frame, quint64 generation)
{
    const qint64 total = frame.size();
    qint64 sent = 0;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    QElapsedTimer sinceReport;
    sinceReport.start();
    bool failed = false;
    while (sent < total && !m_cancel) {
        pollfd p { fd, POLLOUT, 0 };
        // The slice bounds how long cancel() waits for the loop to see its flag.
        const int ready = ::poll(&p, 1, kWaitSliceMs);
        if (ready < 0 && errno != EINTR) {
            failed = true;
            break;
        }
        if (ready > 0) {
            if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
                failed = true;
                break;
            }
            // Writable does not promise room for the whole chunk, so the send must not block and
            // may take less. Taken whole, 150000 bytes go out as 65536, 65536 and 18928.
            const qint64 n = ::send(fd, frame.constData() + sent,
                std::size_t(std::min(kChunkSize, total - sent)), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += n;
                sinceProgress.restart();
            } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                failed = true;
                break;
            }
        }
        // Measured from the last accepted bytes, not from the start: a slow link may take any
        // total time as long as it keeps moving.
        if (sinceProgress.elapsed() > kStallTimeoutMs) {
            failed = true;
            break;
        }
        if (sinceReport.elapsed() >= kProgressIntervalMs && sent < total) {
            sinceReport.restart();
            post(generation, false, false, sent, total);
        }
    }
    if (m_cancel)
        return;
    // The last count is reported even after a failure and ahead of the outcome, because the loop
    // leaves out the report at full length.
    post(generation, false, false, sent, total);
    post(generation, true, !failed && sent == total, sent, total);
}
