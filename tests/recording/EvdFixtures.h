/*
 * Builds recorder files from described frames and reads EVD files back, so that a test can compare
 * what went in with what came out. records() turns a Frame into sample or image bytes, cuts them
 * into packets and puts each in a slot of fixed size. parse() goes the other way for EVD: it
 * checks the file header, then takes ping after ping, and sets ok only if the framing holds to the
 * last byte.
 */
#pragma once

#include "sdk/packageInfo.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

// Record files of chosen frames for the EVD tests, and a reader of the EVD
// layout that checks its framing as it goes (so a wrong block size shows as a
// parse failure rather than as shifted values).
namespace EvdFixtures {

// The defaults describe a small complete frame, so a test sets only what it is about. device is a
// plain pointer and has to stay valid until records() has run.
struct Frame {
    uint8_t kind = KtForwardSDK::kBeamData;
    // Bytes per sample less one: 0 means 1 byte, 1 means 2.
    uint8_t dataWidth = 0;
    uint16_t beams = 16;
    uint32_t rows = 10; // rows of samples (kinds 0, 2)
    uint32_t serial = 1;
    uint64_t utc = 0;
    float aperture = 130.0f;
    float velocity = 1500.5f;
    float maxDist = 30.25f;
    const char *device = "KT-FLS";
    bool dataHeightZero = false; // kind 0 announcing 0 rows
    int dropLastPackets = 0; // packets of the frame that never arrived
    QByteArray compressed; // kinds 3 and 4: the image file
    // Gives the raw value at a row and beam. The default depends on both, so swapped axes show up,
    // and stays below 200 to fit one byte: row 2, beam 5 gives 14 + 15 = 29.
    std::function<uint32_t(uint32_t row, uint32_t beam)> sample
        = [](uint32_t r, uint32_t b) { return (r * 7 + b * 3) % 200; };
};

// The frame cut into 5800-byte records, as the recorder stores packets.
inline QByteArray records(const Frame &f)
{
    using namespace KtForwardSDK;
    QByteArray data;
    uint16_t perRow = f.beams;
    if (f.kind == kPngImage || f.kind == kJpegImage) {
        data = f.compressed;
        perRow = 1000; // any row width: the image is one byte stream
    } else {
        const int bps = f.dataWidth + 1;
        data.resize(qsizetype(f.rows) * f.beams * bps);
        for (uint32_t r = 0; r < f.rows; ++r)
            for (uint32_t b = 0; b < f.beams; ++b) {
                const uint32_t v = f.sample(r, b);
                uchar *p = reinterpret_cast<uchar *>(data.data()) + (r * f.beams + b) * bps;
                // Low byte first: with 2-byte samples 300 is stored as 0x2c, 0x01. With 1 byte the
                // upper bits are dropped.
                p[0] = uchar(v & 0xff);
                if (bps == 2)
                    p[1] = uchar(v >> 8);
            }
    }
    // A packet holds whole rows only, as many as fit, and at least one. perRow must not be 0,
    // since the row size is the divisor.
    const uint16_t rowsPerPack
        = uint16_t(std::max<std::size_t>(1, kMaxPayloadSize / (perRow * (f.dataWidth + 1))));
    const std::size_t payload = std::size_t(rowsPerPack) * perRow * (f.dataWidth + 1);
    // Rounded up, so a remainder gets a packet of its own. No data gives no packets and an empty
    // result.
    const int packets = int((std::size_t(data.size()) + payload - 1) / payload);
    QByteArray out;
    for (int k = 0; k < packets - f.dropLastPackets; ++k) {
        packageInfo h {};
        h.packType = f.kind;
        h.dataWidth = f.dataWidth;
        h.numPerRow = perRow;
        h.rowNumPerPack = rowsPerPack;
        h.packSerialNum = uint16_t(k);
        // The full number, even when the last packets are dropped: that is how a reader can tell
        // that some are missing.
        h.packNumPerFrame = uint16_t(packets);
        h.frameSerialNum = f.serial;
        // Copies no terminating NUL. A shorter name is ended by the zeros of h {}; one that fills
        // the field has none.
        std::memcpy(h.deviceName, f.device, std::min(sizeof h.deviceName, std::strlen(f.device)));
        h.acousticVelocity = f.velocity;
        h.dataHeight = (f.kind == kPngImage || f.kind == kJpegImage) ? uint32_t(data.size())
            : f.dataHeightZero                                       ? 0
                                                                     : f.rows;
        h.maxDist = f.maxDist;
        h.horAngleReso = f.aperture;
        h.workCycle = 0.1f;
        h.utcTime = f.utc;
        // The slot starts as zeros, so a short last packet is padded and each record has the same
        // size. Its header still states the full rowsPerPack.
        QByteArray rec(int(kPacketSlotSize), '\0');
        std::memcpy(rec.data(), &h, sizeof h);
        const QByteArray slice = data.mid(qsizetype(k * payload), qsizetype(payload));
        std::memcpy(rec.data() + kPacketHeaderSize, slice.constData(), std::size_t(slice.size()));
        out += rec;
    }
    return out;
}

// The attributes without a count stay text, so that a test can check how they were written and not
// only their value.
struct Ping {
    QString time;
    QString soundSpeed;
    QString frequency;
    QString beamSpread;
    QString stopRange;
    int beams = 0;
    int samples = 0;
    std::vector<float> values;
};

struct Evd {
    bool ok = false;
    QString device;
    std::vector<Ping> pings;
};

// On the first mismatch returns with ok false, keeping the device and pings read until then. A
// file with a header and no pings is accepted.
inline Evd parse(const QByteArray &file)
{
    Evd evd;
    static const QByteArray kHeadStart
        = "<FileInfo Type=\"EVD\" FormatVersion=\"2.0\" Writer=\"VantorView/";
    static const QByteArray kHeadEnd = "\"/><Packet Type=\"TransducerList\"><Transducer ID=\"0\" "
                                       "Echosounder=\"BioSonics DT\"/></Packet>";
    if (!file.startsWith(kHeadStart))
        return evd;
    const qsizetype nameEnd = file.indexOf(kHeadEnd);
    if (nameEnd < 0)
        return evd;
    evd.device = QString::fromUtf8(file.mid(kHeadStart.size(), nameEnd - kHeadStart.size()));
    qsizetype pos = nameEnd + kHeadEnd.size();
    // Anchored at the start, so stray bytes between two pings fail the match. Order and spacing of
    // the attributes are part of the check.
    static const QRegularExpression kPing(QStringLiteral(
        "^<Packet Type=\"MultibeamPing\"><Parameters Time=\"([^\"]*)\" Transducer=\"0\" "
        "Channel=\"0\" Source=\"Fileset1: Sv pings formed beams\" PingMode=\"Multibeam\"/>"
        "<Calibration AbsorptionCoeffficent=\"0.4\" Frequency=\"([^\"]*)\" "
        "SoundSpeed=\"([^\"]*)\"/>"
        "<BeamAngles BeamCount=\"(\\d+)\" BeamSpread=\"([^\"]*)\" BeamAngleMode=\"Constant\">"
        "</BeamAngles><PingData ResultDataType=\"Sv\" StorageDataType=\"Sv\" "
        "SamplePrecision=\"Float\" StartRange=\"0\" StopRange=\"([^\"]*)\" "
        "SampleCount=\"(\\d+)\">"));
    static const QByteArray kClose = "</PingData></Packet>";
    while (pos < file.size()) {
        // The BeamAngles tag also ends in "\">", so the search starts at SampleCount, the last
        // attribute. The text must stop there because binary samples follow.
        const qsizetype textEnd = file.indexOf("\">", file.indexOf("SampleCount=", pos));
        if (textEnd < 0)
            return evd;
        const QString text = QString::fromLatin1(file.mid(pos, textEnd + 2 - pos));
        const auto m = kPing.match(text);
        if (!m.hasMatch())
            return evd;
        Ping p;
        p.time = m.captured(1);
        p.frequency = m.captured(2);
        p.soundSpeed = m.captured(3);
        p.beams = m.captured(4).toInt();
        p.beamSpread = m.captured(5);
        p.stopRange = m.captured(6);
        p.samples = m.captured(7).toInt();
        pos = textEnd + 2;
        // Four bytes per float: 16 beams of 10 samples take 640 bytes. Checked against the file
        // size before anything is copied.
        const qsizetype bytes = qsizetype(p.beams) * p.samples * 4;
        if (pos + bytes + kClose.size() > file.size())
            return evd;
        p.values.resize(std::size_t(p.beams) * std::size_t(p.samples));
        std::memcpy(p.values.data(), file.constData() + pos, std::size_t(bytes));
        pos += bytes;
        // With a wrong block size the closing tag is not at this position, and reading stops here.
        if (file.mid(pos, kClose.size()) != kClose)
            return evd;
        pos += kClose.size();
        evd.pings.push_back(std::move(p));
    }
    evd.ok = true;
    return evd;
}

} // namespace EvdFixtures
