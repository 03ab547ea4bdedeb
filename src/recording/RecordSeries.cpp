/*
 * Presents several files as numbered runs of fixed-size records. Each device's size is split once,
 * when it is added, into whole records and leftover bytes, and reads are later checked against
 * that stored count.
 */
#include "RecordSeries.h"

#include "sdk/packageInfo.h"

#include <QFile>

#include <cstring>

bool RecordSeries::open(const QStringList &paths, QString *failedPath)
{
    close();
    for (const QString &path : paths) {
        auto file = std::make_unique<QFile>(path);
        if (!file->open(QIODevice::ReadOnly)) {
            if (failedPath)
                *failedPath = path;
            close();
            return false;
        }
        addDevice(std::move(file), path);
    }
    return true;
}

void RecordSeries::addDevice(std::unique_ptr<QIODevice> device, const QString &name)
{
    const qint64 size = device->size();
    // An 11700-byte file gives 2 records and 100 trailing bytes; an empty one gives zero for both.
    m_files.push_back(File { std::move(device), name, size > 0 ? size / kRecordSize : 0,
        size > 0 ? size % kRecordSize : 0 });
}

bool RecordSeries::isZeroRecord(const uint8_t *record)
{
    uint64_t any = 0;
    for (std::size_t at = 0; at < KtForwardSDK::kPacketHeaderSize; at += sizeof(uint64_t)) {
        uint64_t word;
        std::memcpy(&word, record + at, sizeof word);
        any |= word;
    }
    return any == 0;
}

void RecordSeries::close()
{
    m_files.clear();
}

qint64 RecordSeries::totalRecords() const
{
    qint64 total = 0;
    for (const File &f : m_files)
        total += f.records;
    return total;
}

bool RecordSeries::readRecords(int file, qint64 first, qint64 count, uint8_t *out)
{
    if (file < 0 || file >= fileCount() || first < 0 || count < 0)
        return false;
    File &f = m_files[std::size_t(file)];
    // Subtracting keeps first + count from overflowing, and a start past the end makes the right
    // side negative, which refuses every count.
    if (count > f.records - first)
        return false;
    const qint64 bytes = count * kRecordSize;
    if (!f.device->seek(first * kRecordSize))
        return false;
    qint64 done = 0;
    // A device may return fewer bytes than asked, so reading goes on until the range is full.
    while (done < bytes) {
        const qint64 n = f.device->read(reinterpret_cast<char *>(out) + done, bytes - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}
