#include "tandle/presentation/LineLimitedLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>

namespace tandle {

namespace {

// The width a label asks for at most: a long text takes the lines it is allowed instead.
constexpr int hintCharacters = 40;
// Widths whose lines a label keeps.
constexpr qsizetype keptWidths = 4;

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

// Every kind of line end as one line feed, and tabs as a few spaces: a layout would stretch a
// tab to its far tab stop, and show a carriage return as a box.
QString withPlainBreaks(const QString& text) {
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QChar c : {QChar(u'\r'), QChar(0x0B), QChar(0x0C), QChar(0x85),
                          QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator)})
        out.replace(c, QLatin1Char('\n'));
    out.replace(QLatin1Char('\t'), QStringLiteral("    "));
    return out;
}

} // namespace

LineLimitedLabel::LineLimitedLabel(int maxLines, QWidget* parent)
    : QLabel(parent), maxLines_(std::max(0, maxLines)) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false); // the lines are broken here, also inside a word
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void LineLimitedLabel::setFullText(const QString& text) {
    full_ = text;
    forgetMeasures();
    fit();
    updateGeometry();
}

QStringList LineLimitedLabel::lines(const QString& text, const QFont& font, qreal width,
                                    int maxLines) {
    if (text.isEmpty())
        return {};
    const QString plain = withPlainBreaks(text);
    if (width <= 0)
        return maxLines > 0 ? plain.split(u'\n').mid(0, maxLines) : plain.split(u'\n');
    QString flowing = plain;
    flowing.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flowing, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetricsF metrics(font);
    QStringList out;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        if (maxLines > 0 && int(out.size()) == maxLines)
            break;
        line.setLineWidth(width);
        const int start = line.textStart();
        const int end = start + line.textLength();
        if (maxLines > 0 && int(out.size()) == maxLines - 1 && end < flowing.size()) {
            // The last line allowed, with text after it: the rest of its paragraph, cut.
            qsizetype stop = flowing.indexOf(QChar::LineSeparator, start);
            if (stop < 0)
                stop = flowing.size();
            const bool more = !flowing.mid(stop).trimmed().isEmpty();
            out << cutLine(chopped(flowing.mid(start, stop - start)), more, metrics, width);
            break;
        }
        QString shown = flowing.mid(start, line.textLength());
        shown.remove(QChar::LineSeparator);
        out << chopped(shown);
    }
    layout.endLayout();
    // A closing line break opens no line of its own.
    while (out.size() > 1 && out.last().isEmpty())
        out.removeLast();
    return out;
}

QStringList LineLimitedLabel::shownLines() const {
    return text().isEmpty() ? QStringList() : text().split(u'\n');
}

int LineLimitedLabel::textWidth(int width) const {
    const QMargins margins = contentsMargins();
    return width - margins.left() - margins.right() - 2 * margin();
}

LineLimitedLabel::Measured& LineLimitedLabel::measuredAt(int width) const {
    for (Measured& kept : measured_)
        if (kept.width == width)
            return kept;
    if (measured_.size() == keptWidths)
        measured_.removeFirst();
    measured_.append({width, lines(full_, font(), width, maxLines_), std::nullopt});
    return measured_.last();
}

void LineLimitedLabel::forgetMeasures() {
    measured_.clear();
    fullAdvance_.reset();
}

int LineLimitedLabel::heightForWidth(int width) const {
    const int inner = std::max(1, textWidth(width));
    Measured& measured = measuredAt(inner);
    if (!measured.height) {
        // As the label draws them: a glyph below the descent (an underscore) stays inside. The
        // alignment moves the lines, never changes their height.
        const QStringList& shown = measured.lines;
        measured.height =
            fontMetrics()
                .boundingRect(QRect(0, 0, inner, QWIDGETSIZE_MAX), int(alignment()),
                              shown.isEmpty() ? QStringLiteral(" ") : shown.join(u'\n'))
                .height();
    }
    const QMargins margins = contentsMargins();
    return *measured.height + margins.top() + margins.bottom() + 2 * margin();
}

QSize LineLimitedLabel::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    if (!fullAdvance_)
        fullAdvance_ = metrics.horizontalAdvance(full_);
    const int width = std::min(*fullAdvance_, hintCharacters * metrics.averageCharWidth()) + 1 +
                      (this->width() - textWidth(this->width()));
    return {width, heightForWidth(width)};
}

QSize LineLimitedLabel::minimumSizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    return {metrics.horizontalAdvance(QStringLiteral("W…")), heightForWidth(sizeHint().width())};
}

void LineLimitedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    fit();
}

void LineLimitedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        forgetMeasures();
        fit();
    }
}

void LineLimitedLabel::fit() {
    const QString shown = measuredAt(textWidth(width())).lines.join(u'\n');
    if (shown != text())
        setText(shown);
}

} // namespace tandle
