#pragma once

#include <QTextEdit>

namespace tandle {

// A plain-text view or editor with 3 points between its lines, as the preview's text and its
// editors show them. Lines typed or pasted take the spacing of the line they split; `setText`
// replaces the whole text with it and starts a fresh undo history.
class SpacedTextEdit : public QTextEdit {
    Q_OBJECT
public:
    static constexpr qreal lineSpacing = 3;

    explicit SpacedTextEdit(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return toPlainText(); }
};

} // namespace tandle
