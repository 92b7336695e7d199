#include "tandle/toast/ToastLayout.h"

#include <QFont>
#include <QFontMetrics>

#include <algorithm>

namespace tandle {

namespace {

constexpr QChar ellipsis(0x2026);

// A path too wide for `width`: the folder loses its middle, the file's name stays whole (unless
// the name alone is wider than the line).
QString elidedPath(const QString& path, const QFontMetrics& fm, int width) {
    if (fm.horizontalAdvance(path) <= width)
        return path;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    const QString folder = path.left(slash + 1);
    const int folderWidth = width - fm.horizontalAdvance(name);
    if (slash < 0 || folderWidth < fm.horizontalAdvance(QString(ellipsis) + QLatin1Char('/')))
        return fm.elidedText(path, Qt::ElideMiddle, width);
    return fm.elidedText(folder, Qt::ElideMiddle, folderWidth) + name;
}

// Greedy word wrap at `width`; words wider than a line are elided in their middle.
QStringList wrap(const QString& message, const QFontMetrics& fm, int width) {
    QStringList lines;
    QString line;
    for (const QString& paragraph : message.split(QLatin1Char('\n'))) {
        // A path on a line of its own stays whole there: never broken at its spaces.
        if (paragraph.startsWith(QLatin1Char('/'))) {
            lines << elidedPath(paragraph, fm, width);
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
            lines << line;
            line = word;
        }
        lines << line;
        line.clear();
    }
    lines.removeAll(QString());
    return lines;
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
    if (layout.lines.size() > maximumLines) {
        // Keep the start and the end; the last line kept from the start says lines are gone.
        QStringList kept = layout.lines.mid(0, maximumLines - 1);
        QString& cut = kept.back();
        const QString mark = QStringLiteral(" ") + ellipsis;
        while (!cut.isEmpty() && fm.horizontalAdvance(cut + mark) > textWidth)
            cut.chop(1);
        cut += mark;
        kept << layout.lines.back();
        layout.lines = kept;
    }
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
