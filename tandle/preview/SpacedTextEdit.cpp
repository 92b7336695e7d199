#include "tandle/preview/SpacedTextEdit.h"

#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace tandle {

SpacedTextEdit::SpacedTextEdit(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
}

void SpacedTextEdit::setText(const QString& text) {
    QTextDocument& doc = *document();
    doc.setUndoRedoEnabled(false);
    doc.clear();
    // Every paragraph inserted after this format takes it, so the spacing costs one pass.
    QTextCursor cursor(&doc);
    QTextBlockFormat spaced;
    spaced.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(spaced);
    cursor.insertText(text);
    doc.setUndoRedoEnabled(true);
    moveCursor(QTextCursor::Start);
}

} // namespace tandle
