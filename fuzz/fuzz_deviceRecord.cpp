// Discovery answers, as the search worker accepts them, into the state hub's
// device-record update, followed by
// the work-mode lookups the scene makes with mode numbers from the answer,
// and a packet header into the per-frame update.
// Input: [u8 mode number][u8 mode number][answer bytes...].
#include "FuzzInput.h"
#include "core/InformationCenter.h"
#include "device/UdpSerchDev.h"
#include "sdk/DeviceInfoRecord.h"
#include "sdk/packageInfo.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstring>

namespace {
void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The hub logs every step; formatting the log would dominate the run.
    qInstallMessageHandler(quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int modeA = int(int8_t(data[0]));
    const int modeB = data[1];
    // An answer is at most 1024 bytes; the receiver cuts anything longer.
    const std::size_t answerSize = std::min(size - 2, KtForwardSDK::DeviceInfoRecord::kMaxAnswerSize);
    const QByteArray answer(reinterpret_cast<const char *>(data + 2), qsizetype(answerSize));

    // One hub for the whole run, as in the application: every answer replaces
    // what the last one set, and building a hub per input would dominate.
    static InformationCenter hub;
    // Only what the search worker accepts as an answer reaches the hub.
    if (UdpSerchDev::isSearchAnswer(data + 2, answerSize))
        hub.f_updateDeviceInfo(answer);
    hub.f_updateMaxRange(modeA);
    hub.fUpdateFrequency(modeB);

    KtForwardSDK::packageInfo header{};
    std::memcpy(&header, answer.constData(),
                std::min<std::size_t>(sizeof header, std::size_t(answer.size())));
    hub.f_updatePackageInfo(header);
    return 0;
}
