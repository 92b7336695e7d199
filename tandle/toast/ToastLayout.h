#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

class QFont;
class QFontMetrics;

namespace tandle {

// How a toast lays out its message: one line as wide as the text while it fits, else a few
// wrapped lines. A word wider than a line (a file name in a sentence) loses its middle, so both
// its start and its extension stay. A line that is a path ("/…" after a line break) is shown
// whole, after the words: wrapped after its slashes, never at its spaces, so that it can be read
// and typed as it stands. Words longer than the lines allow lose lines from their middle, never
// their end; so does a path only beyond maximumPathLines.
struct ToastLayout {
    static constexpr int horizontalInset = 14;
    static constexpr int verticalInset = 9;
    // The panel never gets smaller than this; the capsule sits in its middle.
    static constexpr QSize minimumPanel{200, 48};
    // The widest capsule; beyond it the message wraps.
    static constexpr int maximumCapsuleWidth = 440;
    // Lines of the message's words, and, beyond them, of a path it names.
    static constexpr int maximumLines = 3;
    static constexpr int maximumPathLines = 4;
    // Room above and below the capsule, which slides a little as it fades.
    static constexpr int margin = 7;

    QStringList lines;
    QSize capsule;
    QSize panel;

    // The toast's text: `base` (the application's font) at 12 pixels, medium weight.
    static QFont font(const QFont& base);
    static ToastLayout of(const QString& message, const QFontMetrics& metrics);
    // A capsule for one line; rounded corners for several, so the corners clip no text.
    double cornerRadius() const;
};

} // namespace tandle
