#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

// The files of one recording (a record file and its continuation files),
// open for reading as one sequence of 5800-byte records. A trailing partial
// record of a file (a write cut short) is not part of it: the file ends at
// its last whole record. Offsets are 64-bit throughout.
class RecordSeries {
public:
    static constexpr int kRecordSize = 5800;

    RecordSeries() = default;
    RecordSeries(RecordSeries &&) = default;
    RecordSeries &operator=(RecordSeries &&) = default;

    // Opens every path for reading; on failure nothing is kept and
    // failedPath (when given) names the file that would not open.
    bool open(const QStringList &paths, QString *failedPath = nullptr);
    // Takes an already open device (tests and the fuzz target read from memory).
    void addDevice(std::unique_ptr<QIODevice> device, const QString &name);
    void close();

    int fileCount() const { return int(m_files.size()); }
    QString fileName(int file) const { return m_files[std::size_t(file)].name; }
    qint64 recordCount(int file) const { return m_files[std::size_t(file)].records; }
    qint64 totalRecords() const;
    // Bytes after the last whole record of `file`.
    qint64 trailingBytes(int file) const { return m_files[std::size_t(file)].trailing; }

    // Whether a record's packet header is all zero bytes: no datagram made it
    // (the zero-filled tail or hole a crash can leave), so it is no packet.
    static bool isZeroRecord(const uint8_t *record);

    // Reads `count` whole records from record `first` of `file` into out, which
    // holds at least count × kRecordSize bytes. False when the range lies outside
    // the file or the read comes back short or failed.
    bool readRecords(int file, qint64 first, qint64 count, uint8_t *out);

private:
    struct File {
        std::unique_ptr<QIODevice> device;
        QString name;
        qint64 records = 0;
        qint64 trailing = 0;
    };
    std::vector<File> m_files;
};
