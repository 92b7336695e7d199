#pragma once

#include "tandle/preview/SpacedTextEdit.h"

namespace tandle {

// A read-only, selectable, plain text in a monospaced font with spaced lines, wrapped at the
// view's width at any character and scrolled vertically only. Setting the same text again keeps
// the scroll position.
class QuickLookTextView : public SpacedTextEdit {
    Q_OBJECT
public:
    explicit QuickLookTextView(QWidget* parent = nullptr);

    void setText(const QString& text);
};

} // namespace tandle
