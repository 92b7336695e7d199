#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace tandle {

// The encodings of a rendered annotated image that leave the editor: PNG (the file, the
// clipboard and the history) and the pixel size text "400×200".
struct AnnotatedImageData {
    QByteArray png;
    QString pixelSize;

    // None for a null image or one that cannot be encoded as PNG.
    static std::optional<AnnotatedImageData> encode(const QImage& image);
};

} // namespace tandle
