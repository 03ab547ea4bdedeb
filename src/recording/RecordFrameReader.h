#pragma once

#include "sdk/packageInfo.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>

// Reads a recording (a record file and its continuation files) frame by
// frame through a frame assembler of its own, so nothing of the live stream
// or of another recording mixes in. Each file starts with a clean assembler
// and a frame whose last packet never arrived before the end of a file is
// dropped. A file that ends inside a record (a write cut short) ends at its
// last whole record, and zero-filled records are passed over: every whole
// frame before a cut or around a zeroed hole is read.
class RecordFrameReader {
public:
    // Truncated is no longer returned: a cut file is read up to its last whole record.
    enum class Status { Done, OpenInput, Truncated, Empty, ReadInput, Stopped };

    // Gets every completed frame: header, data and its size. False stops the reading.
    using FrameSink = std::function<bool(
        const KtForwardSDK::packageInfo &header, const uint8_t *data, std::size_t size)>;
    // Bytes read so far and frames completed; after every frame.
    using Progress = std::function<void(qint64 bytesRead, qint64 frames)>;

    // Opens and checks the files; on failure failedPath() names the file.
    Status open(const QStringList &inputs);
    // The header of the first record (after a successful open).
    const KtForwardSDK::packageInfo &firstHeader() const { return m_first; }
    // Reads every frame into sink. `running`, when given, is read between
    // frames; clearing it stops the reading (Stopped).
    Status read(const FrameSink &sink, const Progress &progress = {},
        const std::atomic_bool *running = nullptr);

    QString failedPath() const { return m_failedPath; }
    qint64 rejectedPackets() const { return m_rejected; }

    static qint64 totalBytes(const QStringList &inputs);

private:
    QStringList m_inputs;
    KtForwardSDK::packageInfo m_first {};
    QString m_failedPath;
    qint64 m_rejected = 0;
};
