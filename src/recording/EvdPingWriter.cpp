/*
 * Converts a sonar frame into one ping: a short tagged text, a block of floats in decibels, and
 * closing tags. writeFrame() picks a path by frame kind. Beam data goes through the m_decibels
 * table straight into m_output; fan images are first unpacked or decoded into m_input, then
 * resample() reads them along 768 directions into m_output. The checks come before any output, so
 * a skipped frame leaves the device untouched and its reason in m_lastSkip. Planes and tables are
 * shared by successive calls, so one object handles one frame at a time.
 */
#include "EvdPingWriter.h"

#include <QBuffer>
#include <QDebug>
#include <QImage>
#include <QImageReader>
#include <QSysInfo>
#include <QtEndian>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>

using namespace KtForwardSDK;

namespace {

constexpr double kPi = 3.14159265358979323846;

// printf's %f without the process locale: the decimal separator is always a dot.
void appendFixed(QByteArray &text, double value)
{
    char buffer[64];
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (result.ec == std::errc())
        text.append(buffer, int(result.ptr - buffer));
    else
        text.append("0.000000");
}

void appendInt(QByteArray &text, long long value)
{
    // The longest long long has 20 characters with its sign, so the conversion cannot run out of
    // room and needs no check.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, int(result.ptr - buffer));
}

// Attribute text: the five XML specials escaped, control characters dropped
// (XML 1.0 has no form for them), bytes that are not UTF-8 replaced.
QByteArray xmlAttribute(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        case '\'':
            out += QStringLiteral("&apos;");
            break;
        default:
            if (c.unicode() >= 0x20 && c.unicode() != 0x7f)
                out += c;
        }
    }
    return out.toUtf8();
}

bool writeAll(QIODevice &out, const char *bytes, qint64 size)
{
    return out.write(bytes, size) == size;
}

} // namespace

EvdPingWriter::EvdPingWriter(std::size_t maxValues)
    : m_maxValues(maxValues)
{
    // One entry for each 16-bit amplitude, so 8-bit and 16-bit samples index it without a bounds
    // check; entry 1000 holds 60 dB.
    m_decibels.resize(65536);
    for (std::size_t v = 0; v < m_decibels.size(); ++v)
        m_decibels[v] = decibels(double(v));
}

QByteArray EvdPingWriter::fileHeader(const packageInfo &firstRecord)
{
    const char *name = firstRecord.deviceName;
    // The name may fill its array with no terminator, so the search stops at the array's size.
    const std::size_t length = strnlen(name, sizeof firstRecord.deviceName);
    QByteArray text("<FileInfo Type=\"EVD\" FormatVersion=\"2.0\" Writer=\"VantorView/");
    text += xmlAttribute(QString::fromUtf8(name, qsizetype(length)));
    text += "\"/><Packet Type=\"TransducerList\"><Transducer ID=\"0\" "
            "Echosounder=\"BioSonics DT\"/></Packet>";
    return text;
}

QByteArray EvdPingWriter::pingTime(uint64_t utcMs)
{
    // Times beyond what time_t and a four-digit year hold are not times the
    // sonar can have sent; the epoch keeps the text well formed.
    std::tm local {};
    std::time_t seconds = std::time_t(utcMs / 1000);
    int millis = int(utcMs % 1000);
    const bool inRange = utcMs / 1000 <= uint64_t(253402300799); // 9999-12-31 23:59:59
    // The local year is tested as well, because a zone ahead of UTC can reach year 10000 while the
    // UTC second is still within the limit.
    if (!inRange || !localtime_r(&seconds, &local) || local.tm_year + 1900 > 9999) {
        seconds = 0;
        millis = 0;
        localtime_r(&seconds, &local);
    }
    char text[40];
    const int n = std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d.%03d",
        local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min,
        local.tm_sec, millis);
    return QByteArray(text, n);
}

float EvdPingWriter::decibels(double amplitude)
{
    // One rounding, from double to float: the value does not depend on the
    // maths library's float log10 nor on a second rounding after the product.
    return float(20.0 * std::log10(amplitude));
}

double EvdPingWriter::beamAngle(int b, double aperture)
{
    // On a full circle the first and last beams are neighbours, so the circle is cut into 768
    // steps of 0.46875 degrees with each beam at the middle of its step: from -179.765625 to
    // 179.765625, no direction twice.
    if (aperture == 360.0) {
        const double step = 360.0 / kResampledBeams;
        return b * step - 180.0 + step / 2;
    }
    const double step = aperture / (kResampledBeams - 1);
    return b * step - aperture / 2 + step / 2;
}

const char *EvdPingWriter::reasonText(SkipReason reason)
{
    switch (reason) {
    case SkipReason::None:
        return "none";
    case SkipReason::Kind:
        return "frame kind without an EVD form";
    case SkipReason::SampleCode:
        return "sample code not handled";
    case SkipReason::Size:
        return "sizes beyond the frame data";
    case SkipReason::Aperture:
        return "fan opening out of range";
    case SkipReason::Decode:
        return "image does not decode";
    }
    return "unknown";
}

EvdPingWriter::Outcome EvdPingWriter::skip(SkipReason reason)
{
    m_lastSkip = reason;
    return Outcome::Skipped;
}

bool EvdPingWriter::fillInput(
    const uint8_t *data, int bytesPerSample, std::size_t width, std::size_t rows)
{
    // The caller must have checked that data holds width * rows samples of this size. The plane
    // only grows, so values past count are leftovers of a larger frame.
    const std::size_t count = width * rows;
    if (m_input.size() < count)
        m_input.resize(count);
    if (bytesPerSample == 1) {
        for (std::size_t i = 0; i < count; ++i)
            m_input[i] = float(data[i]);
    } else {
        for (std::size_t i = 0; i < count; ++i)
            m_input[i] = float(qFromLittleEndian<uint16_t>(data + 2 * i));
    }
    return true;
}

void EvdPingWriter::resample(std::size_t width, std::size_t rows, double aperture)
{
    const int beams = kResampledBeams;
    m_sinTable.resize(beams);
    m_cosTable.resize(beams);
    for (int b = 0; b < beams; ++b) {
        const double theta = beamAngle(b, aperture) * kPi / 180.0;
        m_sinTable[std::size_t(b)] = float(std::sin(theta));
        m_cosTable[std::size_t(b)] = float(std::cos(theta));
    }
    // The fan's apex sits at row 0 in the middle column, rounded down: width 512 gives column 255.
    const float centre = float((width - 1) / 2);
    const long maxX = long(width) - 1;
    const long maxY = long(rows) - 1;
    const float *in = m_input.data();
    for (std::size_t s = 0; s < rows; ++s) {
        float *row = m_output.data() + s * std::size_t(beams);
        for (int b = 0; b < beams; ++b) {
            // Output row s is the arc of radius s pixels around the apex. With centre 2, s = 2 and
            // 30 degrees, x is about 3 and y about 1.73, so rows 1 and 2 are blended with fy about
            // 0.73.
            const float x = float(s) * m_sinTable[std::size_t(b)] + centre;
            const float y = float(s) * m_cosTable[std::size_t(b)];
            const long x0 = std::clamp(long(std::floor(x)), 0L, maxX);
            const long y0 = std::clamp(long(std::floor(y)), 0L, maxY);
            // At the last column x1 falls back to x0, and y1 likewise at the last row, so the
            // neighbour reads stay inside the image even when it is one pixel wide or high.
            const long x1 = std::min(x0 + 1, maxX);
            const long y1 = std::min(y0 + 1, maxY);
            // Weights stay within the cell: a point outside the image takes
            // its edge's value instead of an extrapolated (possibly negative) one.
            const float fx = std::clamp(x - float(x0), 0.0f, 1.0f);
            const float fy = std::clamp(y - float(y0), 0.0f, 1.0f);
            const float *r0 = in + std::size_t(y0) * width;
            const float *r1 = in + std::size_t(y1) * width;
            const float top = r0[x0] + (r0[x1] - r0[x0]) * fx;
            const float bottom = r1[x0] + (r1[x1] - r1[x0]) * fx;
            // Blending is done on amplitudes and the logarithm comes last: 0 and 100 at half
            // weight give 50, about 34 dB, where blending decibels would meet the minus infinity
            // of a zero sample.
            row[b] = decibels(double(top + (bottom - top) * fy));
        }
    }
}

EvdPingWriter::Outcome EvdPingWriter::writeFrame(
    const packageInfo &h, const uint8_t *data, std::size_t size, QIODevice &out)
{
    m_lastSkip = SkipReason::None;
    std::size_t beams = 0;
    std::size_t samples = 0;

    if (h.packType == kBeamData || h.packType == kFanImage) {
        // dataWidth is a code, not a byte count: 0 means one byte per sample and 1 means two,
        // hence the + 1 below.
        if (h.dataWidth != 0 && h.dataWidth != 1) {
            qWarning() << "未对该类型的数据位宽进行处理" << h.dataWidth;
            return skip(SkipReason::SampleCode);
        }
        const int bps = h.dataWidth + 1;
        const std::size_t width = h.numPerRow;
        std::size_t rows = h.dataHeight;
        // Beam data without a row count carries every row its packets hold.
        if (rows == 0 && h.packType == kBeamData)
            rows = std::size_t(h.packNumPerFrame) * h.rowNumPerPack;
        // Dividing size keeps the test free of overflow, and width is known to be nonzero by then;
        // 1000 bytes at width 10 and two bytes per sample allow 50 rows. The product width * rows
        // is then bounded by size.
        if (width == 0 || rows == 0 || rows > size / width / std::size_t(bps)
            || width * rows > m_maxValues) {
            qWarning() << "帧头尺寸超出帧数据，DB 转evd 跳过一帧" << width << rows << size;
            return skip(SkipReason::Size);
        }
        if (h.packType == kBeamData) {
            beams = width;
            samples = rows;
            if (m_output.size() < beams * samples)
                m_output.resize(beams * samples);
            const std::size_t count = beams * samples;
            if (bps == 1) {
                for (std::size_t i = 0; i < count; ++i)
                    m_output[i] = m_decibels[data[i]];
            } else {
                for (std::size_t i = 0; i < count; ++i)
                    m_output[i] = m_decibels[qFromLittleEndian<uint16_t>(data + 2 * i)];
            }
        } else {
            const double aperture = horizontalAperture(h);
            // NaN compares false with both limits, so isfinite() has to catch it.
            if (!std::isfinite(aperture) || aperture <= 0.0 || aperture > 360.0) {
                qWarning() << "扇形开角超出范围，DB 转evd 跳过一帧" << aperture;
                return skip(SkipReason::Aperture);
            }
            // Resampling can widen the frame: 2000 rows become 1536000 values whatever the input
            // width, so the output plane has its own check.
            if (rows * kResampledBeams > m_maxValues) {
                qWarning() << "帧头尺寸超出帧数据，DB 转evd 跳过一帧" << width << rows << size;
                return skip(SkipReason::Size);
            }
            fillInput(data, bps, width, rows);
            beams = kResampledBeams;
            samples = rows;
            if (m_output.size() < beams * samples)
                m_output.resize(beams * samples);
            resample(width, rows, aperture);
        }
    } else if (h.packType == kPngImage || h.packType == kJpegImage) {
        const bool png = h.packType == kPngImage;
        const double aperture = horizontalAperture(h);
        if (!std::isfinite(aperture) || aperture <= 0.0 || aperture > 360.0) {
            qWarning() << "扇形开角超出范围，DB 转evd 跳过一帧" << aperture;
            return skip(SkipReason::Aperture);
        }
        // For compressed images dataHeight is used as a byte count, not as rows.
        if (h.dataHeight == 0 || h.dataHeight > size) {
            qWarning() << "帧头尺寸超出帧数据，DB 转evd 跳过一帧" << h.dataHeight << size;
            return skip(SkipReason::Size);
        }
        // Wraps the frame's bytes without copying them, so data must stay valid until the image
        // has been read.
        QByteArray bytes = QByteArray::fromRawData(
            reinterpret_cast<const char *>(data), qsizetype(h.dataHeight));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, png ? "png" : "jpeg");
        // The size a compressed image announces is checked before it is decoded.
        const QSize announced = reader.size();
        if (announced.isValid()
            && (std::size_t(announced.width()) * std::size_t(announced.height()) > m_maxValues
                || std::size_t(announced.height()) * kResampledBeams > m_maxValues)) {
            qWarning() << "帧头尺寸超出帧数据，DB 转evd 跳过一帧" << announced;
            return skip(SkipReason::Size);
        }
        QImage image;
        // An image that announces no size counts as undecodable, since its size could not be
        // checked beforehand.
        if (!announced.isValid() || !reader.read(&image) || image.isNull()) {
            qWarning() << (png ? "组成png 失败，DB 转evd 丢失一帧"
                               : "组成jpg 失败，DB 转evd 丢失一帧");
            return skip(SkipReason::Decode);
        }
        image = image.convertToFormat(QImage::Format_Grayscale8);
        const std::size_t width = std::size_t(image.width());
        const std::size_t rows = std::size_t(image.height());
        if (width * rows > m_maxValues || rows * kResampledBeams > m_maxValues) {
            qWarning() << "帧头尺寸超出帧数据，DB 转evd 跳过一帧" << image.size();
            return skip(SkipReason::Size);
        }
        if (m_input.size() < width * rows)
            m_input.resize(width * rows);
        for (std::size_t y = 0; y < rows; ++y) {
            // QImage may pad its lines, so each one is fetched by scan line and packed to width
            // values.
            const uchar *line = image.constScanLine(int(y));
            for (std::size_t x = 0; x < width; ++x)
                m_input[y * width + x] = float(line[x]);
        }
        beams = kResampledBeams;
        samples = rows;
        if (m_output.size() < beams * samples)
            m_output.resize(beams * samples);
        resample(width, rows, aperture);
    } else {
        qWarning() << "未对该类型的数据进行处理" << h.packType << "FileWriteEchoView::fWriteFrame";
        return skip(SkipReason::Kind);
    }

    m_text.clear();
    m_text += "<Packet Type=\"MultibeamPing\"><Parameters Time=\"";
    m_text += pingTime(h.utcTime);
    m_text += "\" Transducer=\"0\" Channel=\"0\" Source=\"Fileset1: Sv pings formed beams\" "
              "PingMode=\"Multibeam\"/><Calibration AbsorptionCoeffficent=\"0.4\" Frequency=\"";
    appendFixed(m_text, 0.0);
    m_text += "\" SoundSpeed=\"";
    appendFixed(m_text, h.acousticVelocity);
    m_text += "\"/><BeamAngles BeamCount=\"";
    appendInt(m_text, (long long)beams);
    m_text += "\" BeamSpread=\"";
    appendFixed(m_text, h.horAngleReso);
    m_text += "\" BeamAngleMode=\"Constant\"></BeamAngles><PingData ResultDataType=\"Sv\" "
              "StorageDataType=\"Sv\" SamplePrecision=\"Float\" StartRange=\"0\" StopRange=\"";
    appendFixed(m_text, h.maxDist);
    m_text += "\" SampleCount=\"";
    appendInt(m_text, (long long)samples);
    m_text += "\">";

    // The text gives no byte length for the data block; it is beams * samples * 4 bytes, row by
    // row, so 768 beams and 1000 samples take 3072000 bytes.
    const std::size_t count = beams * samples;
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian) {
        // Swapped in place, which is possible because the next frame refills the values it writes.
        for (std::size_t i = 0; i < count; ++i)
            m_output[i] = qToLittleEndian(m_output[i]);
    }
    static const char kClose[] = "</PingData></Packet>";
    // A failure here can leave part of a ping in out, so the caller has to give up the file. The -
    // 1 leaves out the string's terminating zero.
    if (!writeAll(out, m_text.constData(), m_text.size())
        || !writeAll(
            out, reinterpret_cast<const char *>(m_output.data()), qint64(count * sizeof(float)))
        || !writeAll(out, kClose, qint64(sizeof kClose - 1)))
        return Outcome::WriteFailed;
    return Outcome::Written;
}
