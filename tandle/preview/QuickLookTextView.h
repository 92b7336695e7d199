#pragma once

#include <QPlainTextEdit>

namespace tandle {

// A read-only, selectable, plain text in a monospaced font, wrapped at the view's width at any
// character and scrolled vertically only. Setting the same text again keeps the scroll position.
class QuickLookTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit QuickLookTextView(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return toPlainText(); }
};

} // namespace tandle
