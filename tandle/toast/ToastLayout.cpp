#include "tandle/toast/ToastLayout.h"

#include <QFont>
#include <QFontMetrics>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace tandle {

namespace {

constexpr QChar ellipsis(0x2026);

// The grapheme clusters of `text`, so that a break never splits a letter from its marks.
QStringList graphemes(const QString& text) {
    QStringList parts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    while (finder.toNextBoundary() != -1) {
        parts << text.mid(from, finder.position() - from);
        from = finder.position();
    }
    return parts;
}

// A path on lines of `width`, whole: broken after a slash, and inside a folder's or the file's
// name only where that name alone is wider than a line.
QStringList wrapPath(const QString& path, const QFontMetrics& fm, int width) {
    QStringList pieces;
    qsizetype from = 0;
    while (from < path.size()) {
        const qsizetype slash = path.indexOf(QLatin1Char('/'), from);
        const qsizetype end = slash < 0 ? path.size() : slash + 1;
        pieces << path.mid(from, end - from);
        from = end;
    }
    QStringList lines;
    QString line;
    const auto add = [&](const QString& piece) {
        if (!line.isEmpty() && fm.horizontalAdvance(line + piece) > width) {
            lines << line;
            line.clear();
        }
        line += piece;
    };
    for (const QString& piece : pieces) {
        if (fm.horizontalAdvance(piece) <= width) {
            add(piece);
            continue;
        }
        for (const QString& letter : graphemes(piece))
            add(letter);
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

// At most `most` lines: the first ones and the last one, the last line kept from the start
// marked with an ellipsis to say that lines are gone.
QStringList keepStartAndEnd(const QStringList& lines, int most, const QFontMetrics& fm, int width) {
    if (lines.size() <= most)
        return lines;
    QStringList kept = lines.mid(0, most - 1);
    QString& cut = kept.back();
    const QString mark = QStringLiteral(" ") + ellipsis;
    while (!cut.isEmpty() && fm.horizontalAdvance(cut + mark) > width)
        cut.chop(1);
    cut += mark;
    kept << lines.back();
    return kept;
}

// Greedy word wrap at `width`, in at most `ToastLayout::maximumLines` lines; words wider than a
// line are elided in their middle. A paragraph that is a path is wrapped whole, on lines of its
// own after the words.
QStringList wrap(const QString& message, const QFontMetrics& fm, int width) {
    QStringList words;
    QStringList paths;
    QString line;
    for (const QString& paragraph : message.split(QLatin1Char('\n'))) {
        // A path on a line of its own is read whole: never broken at its spaces.
        if (paragraph.startsWith(QLatin1Char('/'))) {
            paths << keepStartAndEnd(wrapPath(paragraph, fm, width), ToastLayout::maximumPathLines,
                                     fm, width);
            continue;
        }
        for (QString word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (fm.horizontalAdvance(word) > width)
                word = fm.elidedText(word, Qt::ElideMiddle, width);
            const QString joined = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (fm.horizontalAdvance(joined) <= width) {
                line = joined;
                continue;
            }
            words << line;
            line = word;
        }
        words << line;
        line.clear();
    }
    words.removeAll(QString());
    return keepStartAndEnd(words, ToastLayout::maximumLines, fm, width) + paths;
}

} // namespace

QFont ToastLayout::font(const QFont& base) {
    QFont font = base;
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    return font;
}

ToastLayout ToastLayout::of(const QString& message, const QFontMetrics& fm) {
    const int textWidth = maximumCapsuleWidth - 2 * horizontalInset;
    ToastLayout layout;
    const QString single = QString(message).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (fm.horizontalAdvance(single) <= textWidth)
        layout.lines = QStringList{single};
    else
        layout.lines = wrap(message, fm, textWidth);
    if (layout.lines.isEmpty())
        layout.lines << QString();
    int widest = 0;
    for (const QString& line : layout.lines)
        widest = std::max(widest, fm.horizontalAdvance(line));
    layout.capsule = QSize(widest + 2 * horizontalInset,
                           int(layout.lines.size()) * fm.lineSpacing() + 2 * verticalInset);
    layout.panel = QSize(std::max(minimumPanel.width(), layout.capsule.width() + 2),
                         std::max(minimumPanel.height(), layout.capsule.height() + 2 * margin));
    return layout;
}

double ToastLayout::cornerRadius() const {
    const double capsuleRadius = capsule.height() / 2.0;
    return lines.size() == 1 ? capsuleRadius : std::min(capsuleRadius, 14.0);
}

} // namespace tandle
