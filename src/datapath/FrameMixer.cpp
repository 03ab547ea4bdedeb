/*
 * Replaces a frame's pixels by the mean over the last frames of the same kind. prepareForFrame()
 * first matches the buffers to the kind and count; f_mixImgColor() then overwrites one buffer in
 * turn and averages over them all.
 */
#include "FrameMixer.h"

#include "sdk/packageInfo.h"

#include <QDebug>

#include <algorithm>
#include <cstdlib>
#include <cstring>

void FrameMixer::FreeDeleter::operator()(uint8_t *p) const
{
    std::free(p);
}

std::size_t FrameMixer::bufferSizeForKind(uint8_t kind)
{
    switch (kind) {
    case KtForwardSDK::kBeamData: return 968 * 968;
    case KtForwardSDK::kFanImage: return 1280000;
    case KtForwardSDK::kChannelData:
    case KtForwardSDK::kPngImage:
    case KtForwardSDK::kJpegImage:
    case KtForwardSDK::kDoaData: return KtForwardSDK::kFrameBufferSize;
    // 0 marks a kind without a buffer rule; f_addMixBuffer() then adds nothing.
    default: return 0;
    }
}

void FrameMixer::f_setMixMaxImgCount(int inMixMaxImgCount)
{
    if (inMixMaxImgCount <= 0) {
        // Ending the process over a bad panel value would lose a running
        // recording; the current count stays.
        qDebug() << "混合图片至少需要混合一张，即显示原图";
        return;
    }
    // The limit also keeps the sums within 16 bits: 255 x 255 = 65025.
    m_mixCount = uint8_t(std::min(inMixMaxImgCount, 255));
}

void FrameMixer::clearBuffers()
{
    qDebug() << "清空容器";
    for (std::size_t i = 0; i < m_buffers.size(); ++i)
        qDebug() << "清空容器";
    m_buffers.clear();
}

void FrameMixer::f_addMixBuffer(int count, uint8_t kind)
{
    qDebug() << "增加容器数据" << count;
    const std::size_t size = bufferSizeForKind(kind);
    for (int i = 0; i < count; ++i) {
        if (size == 0) {
            qDebug() << "开辟内存失败，未设置该类型的开辟内存规则" << "Processing::f_addMixBuffer";
            continue;
        }
        // calloc: a zero buffer whose pages are only touched as frames use them.
        Buffer buffer(static_cast<uint8_t *>(std::calloc(size, 1)));
        if (buffer)
            m_buffers.push_back(std::move(buffer));
    }
    if (size != 0)
        m_bufferSize = size;
}

void FrameMixer::prepareForFrame(uint8_t kind)
{
    // A first frame of kind 0 equals the initial m_lastKind and skips this block; the size check
    // below then adds its buffers.
    if (kind != m_lastKind) {
        m_lastKind = kind;
        clearBuffers();
        m_bufferSize = 0;
        f_addMixBuffer(m_mixCount, kind);
        m_mixIndex = 0;
    }
    if (m_buffers.size() < m_mixCount) {
        f_addMixBuffer(int(m_mixCount - m_buffers.size()), kind);
    } else if (m_buffers.size() > m_mixCount) {
        const std::size_t surplus = m_buffers.size() - m_mixCount;
        qDebug() << "删除容器数据" << surplus;
        m_buffers.erase(m_buffers.begin(), m_buffers.begin() + std::ptrdiff_t(surplus));
        // Erasing from the front shifted the remaining buffers, so the old index no longer points
        // at the same one.
        m_mixIndex = 0;
    }
}

bool FrameMixer::f_mixImgColor(uint8_t *pixels, std::size_t n)
{
    if (m_mixCount == 1)
        return true;
    if (m_buffers.empty()) {
        qDebug() << "除0 错误：" << "Processing::f_mixImgColor";
        return false;
    }
    // Pixels beyond the buffer size stay unaveraged.
    n = std::min(n, m_bufferSize);
    // The increment at the end does not wrap, so the index may equal the buffer count here; with
    // 255 buffers it reaches 255, which still fits its eight bits.
    if (m_mixIndex >= m_buffers.size())
        m_mixIndex = 0;
    std::memcpy(m_buffers[m_mixIndex].get(), pixels, n);

    // The mean by multiplication: sums never exceed 255 x count, and
    // (sum x ceil(2^24 / count)) >> 24 is then exactly sum / count rounded down.
    const std::size_t count = m_buffers.size();
    if (count == 2) {
        const uint8_t *a = m_buffers[0].get();
        const uint8_t *b = m_buffers[1].get();
        for (std::size_t i = 0; i < n; ++i)
            pixels[i] = uint8_t((uint32_t(a[i]) + b[i]) >> 1);
    } else {
        if (m_sums.size() < n)
            m_sums.resize(n);
        uint16_t *sums = m_sums.data();
        std::fill_n(sums, n, uint16_t(0));
        for (const Buffer &buffer : m_buffers) {
            const uint8_t *b = buffer.get();
            for (std::size_t i = 0; i < n; ++i)
                sums[i] = uint16_t(sums[i] + b[i]);
        }
        // Rounded up: for 3 buffers it is 5592406, and a sum of 765 gives exactly 255. The product
        // stays below 2^32 for up to 255 buffers, so 32-bit arithmetic is enough.
        const uint32_t reciprocal = uint32_t(((uint64_t(1) << 24) + count - 1) / count);
        for (std::size_t i = 0; i < n; ++i)
            pixels[i] = uint8_t((uint32_t(sums[i]) * reciprocal) >> 24);
    }
    ++m_mixIndex;
    return true;
}
