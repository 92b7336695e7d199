#include "tandle/preview/QuickLookTextView.h"

#include <QFontDatabase>
#include <QTextCursor>

namespace tandle {

QuickLookTextView::QuickLookTextView(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    // Selectable with the mouse; no caret in a text that cannot be edited.
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAnywhere);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(12);
    setFont(font);
    document()->setDocumentMargin(10);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
}

void QuickLookTextView::setText(const QString& text) {
    if (toPlainText() == text)
        return;
    setPlainText(text);
    moveCursor(QTextCursor::Start);
}

} // namespace tandle
