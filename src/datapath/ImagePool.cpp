#include "ImagePool.h"

#include <QDebug>

#include <atomic>

ImagePool::Slot *ImagePool::acquire(QSize size, QImage::Format format)
{
    // Round robin, so the picture handed out last is taken last.
    for (std::size_t n = 0; n < m_slots.size(); ++n) {
        Slot &slot = m_slots[(m_next + n) % m_slots.size()];
        if (slot.image.size() == size && slot.image.format() == format && slot.image.isDetached()) {
            m_next = (m_next + n + 1) % m_slots.size();
            // The last holder let go in another thread: its reads of the
            // pixels happen before the writes that follow here.
            std::atomic_thread_fence(std::memory_order_acquire);
            return &slot;
        }
    }
    QImage image(size, format);
    if (image.isNull()) {
        qDebug() << "图像内存分配失败：" << size.width() << size.height();
        return nullptr;
    }
    ++m_allocations;
    // Replace a slot of another size, or one still held elsewhere once the pool is full.
    for (Slot &slot : m_slots) {
        if (slot.image.size() != size || slot.image.format() != format) {
            slot = Slot { image, 0 };
            return &slot;
        }
    }
    if (int(m_slots.size()) < m_capacity) {
        m_slots.push_back(Slot { image, 0 });
        return &m_slots.back();
    }
    Slot &slot = m_slots[m_next];
    m_next = (m_next + 1) % m_slots.size();
    slot = Slot { image, 0 };
    return &slot;
}
