// Byte streams from the command connection into the reply channel, one
// receive at a time as its loop hands them on, with the results delivered
// in the GUI thread as they are in the application.
// Input: records of [u16 receive length][bytes]; a receive is at most 4096 bytes.
#include "FuzzInput.h"
#include "device/TcpReceiver.h"

#include <QCoreApplication>

#include <vector>

namespace {
void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    static TcpReceiver receiver(QStringLiteral("127.0.0.1"), 5007);
    static char lastResult[5];
    static const bool connected = [] {
        QObject::connect(&receiver, &TcpReceiver::sigTcpRec,
                         [](char *reply) { std::memcpy(lastResult, reply, sizeof lastResult); });
        return true;
    }();
    Q_UNUSED(connected)

    std::vector<uint8_t> chunk(TcpReceiver::kReceiveBufferSize);
    FuzzInput in(data, size);
    while (in.remaining() > 2) {
        const std::size_t length = in.u16() % (TcpReceiver::kReceiveBufferSize + 1);
        const std::size_t got = in.bytes(chunk.data(), length);
        receiver.handleReceived(chunk.data(), got);
    }
    QCoreApplication::sendPostedEvents();
    return 0;
}
