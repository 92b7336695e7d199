#include "tandle/presentation/LineLimitedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tandle {

namespace {

const QChar ellipsis(0x2026);

// Without the spaces a line ends with; its indentation stays.
QString chopped(QString line) {
    while (!line.isEmpty() && line.back().isSpace())
        line.chop(1);
    return line;
}

// The last line shown: as much of `rest` as fits, then "…" (also after a line that fits but is
// followed by more).
QString cutLine(const QString& rest, bool more, const QFontMetricsF& metrics, qreal width) {
    const QString whole = metrics.elidedText(rest, Qt::ElideRight, width);
    if (!more || whole != rest)
        return whole;
    QString shown =
        metrics.elidedText(rest, Qt::ElideRight, width - metrics.horizontalAdvance(ellipsis));
    if (!shown.endsWith(ellipsis))
        shown += ellipsis;
    return shown;
}

} // namespace

QStringList limitedLines(const QString& text, const QFont& font, qreal width, int maxLines) {
    QString flowing = text;
    flowing.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flowing, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetricsF metrics(font);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        if (maxLines > 0 && int(lines.size()) == maxLines)
            break;
        line.setLineWidth(std::max<qreal>(width, 1));
        const int start = line.textStart();
        const int end = start + line.textLength();
        if (maxLines > 0 && int(lines.size()) == maxLines - 1 && end < flowing.size()) {
            // The last line allowed, with text after it: the rest of its paragraph, cut.
            qsizetype stop = flowing.indexOf(QChar::LineSeparator, start);
            if (stop < 0)
                stop = flowing.size();
            const bool more = !flowing.mid(stop).trimmed().isEmpty();
            lines << cutLine(chopped(flowing.mid(start, stop - start)), more, metrics, width);
            break;
        }
        QString shown = flowing.mid(start, line.textLength());
        shown.remove(QChar::LineSeparator);
        lines << chopped(shown);
    }
    layout.endLayout();
    // A closing line break opens no line of its own.
    while (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

LineLimitedText::LineLimitedText(QString text, int maxLines, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), maxLines_(maxLines) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QStringList LineLimitedText::shownLines() const {
    return limitedLines(text_, font(), width(), maxLines_);
}

int LineLimitedText::heightForWidth(int width) const {
    const auto count = std::max<qsizetype>(1, limitedLines(text_, font(), width, maxLines_).size());
    return int(std::ceil(QFontMetricsF(font()).lineSpacing() * double(count)));
}

QSize LineLimitedText::sizeHint() const {
    // Wide enough for its first words; the layout gives it what the row or card has.
    const QFontMetricsF metrics(font());
    const int width =
        int(std::ceil(std::min(metrics.horizontalAdvance(text_), metrics.averageCharWidth() * 24)));
    return {width, heightForWidth(width)};
}

QSize LineLimitedText::minimumSizeHint() const {
    const QFontMetricsF metrics(font());
    return {int(std::ceil(metrics.averageCharWidth() * 3)), int(std::ceil(metrics.lineSpacing()))};
}

void LineLimitedText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetricsF metrics(font());
    qreal y = 0;
    for (const QString& line : shownLines()) {
        painter.drawText(QRectF(0, y, width(), metrics.lineSpacing()),
                         Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += metrics.lineSpacing();
    }
}

} // namespace tandle
