#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tandle::imageConversion {

// Encoded image data of any readable format (TIFF, JPEG, ...) as PNG data; nothing when it
// cannot be decoded or encoded. Safe on any thread.
std::optional<QByteArray> convertToPNG(const QByteArray& encoded);

// An image's TIFF form, for writers that offer both; nothing when the bytes are no image.
std::optional<QByteArray> convertToTIFF(const QByteArray& encoded);

// "1280×720" from the image's header; nothing when it cannot be read or has no size. Safe on
// any thread.
std::optional<QString> imagePixelSizeString(const QByteArray& encoded);

// Raw image bytes (a picture the history holds in memory) as a byte array of their own.
QByteArray bytesOf(const std::vector<std::uint8_t>& data);

// Whether the bytes start like an image Qt can decode (header only, nothing decoded).
bool isReadableImage(const QByteArray& encoded);

} // namespace tandle::imageConversion
