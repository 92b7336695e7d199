#include "tandle/presentation/LineLimitedLabel.h"

#include <QEvent>
#include <QTextLayout>

#include <algorithm>

namespace tandle {

namespace {

// The width a label asks for at most: a long text takes the lines it is allowed instead.
constexpr int hintCharacters = 40;

} // namespace

LineLimitedLabel::LineLimitedLabel(int maxLines, QWidget* parent)
    : QLabel(parent), maxLines_(std::max(1, maxLines)) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false); // the lines are broken here, also inside a word
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void LineLimitedLabel::setFullText(const QString& text) {
    full_ = text;
    fit();
    updateGeometry();
}

QStringList LineLimitedLabel::lines(const QString& text, const QFont& font, int width,
                                    int maxLines) {
    if (text.isEmpty() || maxLines <= 0)
        return {};
    QString flat = text;
    flat.replace(u'\n', u' ');
    if (width <= 0)
        return {flat};
    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList out;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (out.size() + 1 == maxLines) {
            // The last line allowed holds the rest, cut to the width.
            out << QFontMetrics(font).elidedText(flat.mid(line.textStart()).trimmed(),
                                                 Qt::ElideRight, width);
            break;
        }
        out << flat.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return out;
}

QStringList LineLimitedLabel::shownLines() const {
    return text().isEmpty() ? QStringList() : text().split(u'\n');
}

int LineLimitedLabel::textWidth(int width) const {
    const QMargins margins = contentsMargins();
    return width - margins.left() - margins.right() - 2 * margin();
}

int LineLimitedLabel::heightForWidth(int width) const {
    const int inner = std::max(1, textWidth(width));
    const QStringList shown = lines(full_, font(), inner, maxLines_);
    // Measured as the label draws them: a glyph below the descent (an underscore) stays inside.
    const QRect text =
        fontMetrics().boundingRect(QRect(0, 0, inner, QWIDGETSIZE_MAX), int(alignment()),
                                   shown.isEmpty() ? QStringLiteral(" ") : shown.join(u'\n'));
    const QMargins margins = contentsMargins();
    return text.height() + margins.top() + margins.bottom() + 2 * margin();
}

QSize LineLimitedLabel::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    const int width =
        std::min(metrics.horizontalAdvance(full_), hintCharacters * metrics.averageCharWidth()) +
        1 + (this->width() - textWidth(this->width()));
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
    if (event->type() == QEvent::FontChange)
        fit();
}

void LineLimitedLabel::fit() {
    const QString shown = lines(full_, font(), textWidth(width()), maxLines_).join(u'\n');
    if (shown != text())
        setText(shown);
}

} // namespace tandle
