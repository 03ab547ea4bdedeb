#pragma once

// Compresses a fan image to PNG or JPEG, as heads that send compressed
// images (frame kinds 3 and 4) do.

#include "FanImageFormer.h"

#include <QByteArray>

class ImageEncoder
{
public:
    // The encoded bytes stay valid until the next call; empty on failure.
    const QByteArray &encode(const uint8_t *pixels, ImageSize size, bool png);

private:
    QByteArray m_bytes;
};
