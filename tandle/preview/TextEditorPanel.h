#pragma once

#include "tandle/preview/FloatingPanel.h"

namespace tandle {

// The text editor's window "Edit Text", 560 × 420 at first and at least 440 × 300.
class TextEditorPanel : public FloatingPanel {
    Q_OBJECT
public:
    static constexpr QSize initialSize{560, 420};
    static constexpr QSize minimumContentSize{440, 300};

    TextEditorPanel()
        : FloatingPanel(QStringLiteral("Edit Text"), initialSize, minimumContentSize) {}
};

} // namespace tandle
