#pragma once
// Decoding the skin's bitmap members: Windows BMP files with a 14-byte file
// header, a 40-byte (or longer) information header and uncompressed 24- or
// 32-bit pixel rows, bottom-up for a positive height.
#include <QByteArray>
#include <QImage>

// The image (RGB32; the fourth byte of 32-bit pixels is not used), or a null
// image when the header is not one of these bitmaps or its offset and sizes
// do not fit the data. Never reads outside `bytes`.
QImage DecodeBitmapMember(const QByteArray& bytes);
