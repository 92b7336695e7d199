#pragma once

#include <QByteArray>
#include <QtEndian>

namespace tandle::test {

inline quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG that only claims a size (the header checksum is right, so readers believe it): signature
// and header, no pixels.
inline QByteArray pngClaiming(quint32 width, quint32 height) {
    QByteArray chunk("IHDR");
    QByteArray fields(13, '\0');
    qToBigEndian(width, fields.data());
    qToBigEndian(height, fields.data() + 4);
    fields[8] = 8; // bit depth
    fields[9] = 6; // RGBA
    chunk += fields;
    QByteArray png("\x89PNG\r\n\x1A\n", 8);
    QByteArray length(4, '\0'), crc(4, '\0');
    qToBigEndian(quint32(13), length.data());
    qToBigEndian(crc32(chunk), crc.data());
    return png + length + chunk + crc;
}

} // namespace tandle::test
