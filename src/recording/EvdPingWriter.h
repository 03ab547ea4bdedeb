#pragma once

#include "sdk/packageInfo.h"

#include <QByteArray>
#include <QIODevice>

#include <cstddef>
#include <cstdint>
#include <vector>

// Turns assembled frames into the pings of an EVD file: beam data as it
// stands, fan images (raw, PNG, JPEG) resampled into 768 beams, all as
// 20 log10 of the amplitude in little-endian floats. Every size a header
// claims is checked against the frame's data and the working planes before a
// sample is read; a frame that fails a check is skipped, never cut or padded.
// The planes grow to the largest frame seen and are kept for the next one.
class EvdPingWriter {
public:
    enum class Outcome { Written, Skipped, WriteFailed };
    enum class SkipReason {
        None,
        Kind, // a frame kind that has no EVD form (demodulation, DOA, unknown)
        SampleCode, // beam data or fan image with a sample code other than 8 or 16 bits
        Size, // rows x beams (or the compressed image) beyond the frame's data or the planes
        Aperture, // a fan opening that is 0, negative, beyond 360 degrees or not finite
        Decode, // a PNG or JPEG that does not decode
    };
    static constexpr int kResampledBeams = 768;

    // maxValues bounds samples x beams of every plane (input and output).
    explicit EvdPingWriter(std::size_t maxValues = KtForwardSDK::kFrameBufferSize);

    // Writes one ping for the frame (header and `size` bytes of data) to out.
    Outcome writeFrame(
        const KtForwardSDK::packageInfo &h, const uint8_t *data, std::size_t size, QIODevice &out);
    SkipReason lastSkipReason() const { return m_lastSkip; }

    // The text that opens an EVD file, naming the device of the first record.
    static QByteArray fileHeader(const KtForwardSDK::packageInfo &firstRecord);
    // utcMs in local time as "dd/MM/yyyy hh:mm:ss.zzz"; a time the C library
    // cannot convert is written as the epoch.
    static QByteArray pingTime(uint64_t utcMs);
    // 20 log10 of an amplitude as written in a ping; 0 gives minus infinity.
    static float decibels(double amplitude);
    // The fan-to-beam angle of beam b in degrees for an opening of `aperture`.
    static double beamAngle(int b, double aperture);
    // English text of a skip reason, for summaries.
    static const char *reasonText(SkipReason reason);

private:
    Outcome skip(SkipReason reason);
    bool fillInput(const uint8_t *data, int bytesPerSample, std::size_t width, std::size_t rows);
    void resample(std::size_t width, std::size_t rows, double aperture);

    const std::size_t m_maxValues;
    std::vector<float> m_input;
    std::vector<float> m_output;
    std::vector<float> m_sinTable;
    std::vector<float> m_cosTable;
    std::vector<float> m_decibels; // 20 log10 of every 16-bit amplitude
    QByteArray m_text;
    SkipReason m_lastSkip = SkipReason::None;
};
