#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

// A few images of one size and format that are handed out again once nobody
// else holds them, so a steady stream of pictures allocates nothing: a slot
// is reused only while this pool holds the sole reference, so writing into it
// never detaches and never races a reader of an earlier picture.
class ImagePool {
public:
    struct Slot {
        QImage image;
        uint64_t stamp = 0; // what the owner last wrote into the image, by its own count
    };

    explicit ImagePool(int capacity = 4)
        : m_capacity(capacity)
    {
        m_slots.reserve(std::size_t(capacity));
    }

    // A slot nobody else holds, of this size and format; a new image only
    // when none is free (or the size changed). Null on a failed allocation.
    Slot *acquire(QSize size, QImage::Format format);
    int allocations() const { return m_allocations; }

private:
    int m_capacity;
    std::vector<Slot> m_slots;
    std::size_t m_next = 0;
    int m_allocations = 0;
};
