/*
 * Converts UTF-16 to UTF-8 in two passes: the first only counts bytes, the second encodes straight
 * into a string allocated once at that size.
 */
#include "tandle/platform/Utf8Text.h"

#include <QStringEncoder>

namespace tandle {

std::string utf8Exactly(const QString& text) {
    std::size_t length = 0;
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    const auto count = static_cast<std::size_t>(text.size());
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t unit = units[i];
        if (unit < 0x80)
            length += 1;
        else if (unit < 0x800)
            length += 2;
        else if (QChar::isHighSurrogate(unit) && i + 1 < count &&
                 QChar::isLowSurrogate(units[i + 1])) {
            // A surrogate pair is one character of four bytes; skipping its low half keeps that
            // from being counted as three more.
            length += 4;
            ++i;
        } else
            length += 3; // a lone surrogate becomes U+FFFD, three bytes too
    }
    std::string out(length, '\0');
    QStringEncoder encoder(QStringEncoder::Utf8);
    // appendToBuffer does not check for room, so the count above must never fall short of what the
    // encoder writes.
    char* end = encoder.appendToBuffer(out.data(), text);
    out.resize(static_cast<std::size_t>(end - out.data()));
    return out;
}

} // namespace tandle
