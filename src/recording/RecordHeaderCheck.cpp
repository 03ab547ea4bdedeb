/*
 * Judges a file by the packet header at its very start: the fields are tested one after another,
 * and the first that does not fit gives the reason.
 */
#include "RecordHeaderCheck.h"

#include "RecordFileCheck.h"

#include "sdk/packageInfo.h"

#include <QFile>

#include <cstring>

namespace RecordHeaderCheck {

QString problem(const QString &path)
{
    using namespace KtForwardSDK;
    if (const QString notRegular = RecordFileCheck::problem(path); !notRegular.isEmpty())
        return notRegular;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot be read: ") + file.errorString();
    const QByteArray head = file.read(qint64(kPacketHeaderSize));
    // An empty file ends here too. The copy below needs the header's bytes to be there in full.
    if (head.size() < qsizetype(kPacketHeaderSize))
        return QStringLiteral("shorter than one packet header");
    packageInfo h;
    std::memcpy(&h, head.constData(), sizeof h);
    if (h.packType > kDoaData)
        return QStringLiteral("unknown frame kind %1").arg(h.packType);
    if (bytesPerSample(h.dataWidth) == 0)
        return QStringLiteral("unknown sample code %1").arg(h.dataWidth);
    // Packet numbers count from 0, so with four packets in a frame number 3 passes and number 4 is
    // refused.
    if (h.packNumPerFrame == 0 || h.packSerialNum >= h.packNumPerFrame)
        return QStringLiteral("packet %1 of %2 in a frame")
            .arg(h.packSerialNum)
            .arg(h.packNumPerFrame);
    // Tests the size the header implies, not the bytes that follow it in the file.
    if (packetPayloadSize(h) > kMaxPayloadSize)
        return QStringLiteral("packet payload larger than a packet");
    return {};
}

} // namespace RecordHeaderCheck
