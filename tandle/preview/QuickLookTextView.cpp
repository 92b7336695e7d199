#include "tandle/preview/QuickLookTextView.h"

#include <QFontDatabase>

namespace tandle {

QuickLookTextView::QuickLookTextView(QWidget* parent) : SpacedTextEdit(parent) {
    setReadOnly(true);
    // Selectable with the mouse; no caret in a text that cannot be edited.
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAnywhere);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(12);
    setFont(font);
    document()->setDocumentMargin(10);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
}

void QuickLookTextView::setText(const QString& text) {
    if (toPlainText() != text)
        SpacedTextEdit::setText(text);
}

} // namespace tandle
