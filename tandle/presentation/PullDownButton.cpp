#include "tandle/presentation/PullDownButton.h"

#include "tandle/platform/ControlText.h"

#include <QToolButton>

namespace tandle::pull_down {

void make(QToolButton& button, const QString& rules) {
    button.setPopupMode(QToolButton::InstantPopup);
    button.setStyleSheet(rules + QStringLiteral(" QToolButton::menu-indicator { image: none; "
                                                "width: 0; }"));
    button.setSizePolicy(QSizePolicy::Minimum, button.sizePolicy().verticalPolicy());
}

void setTitle(QToolButton& button, const QString& title) {
    const QString shown = controlText(title);
    // A right-to-left title would take its arrow to its left: the line runs left to right.
    const QString leftToRight = shown.isRightToLeft() ? QStringLiteral("\u200E") : QString();
    button.setText(leftToRight + shown + QStringLiteral(" ▾"));
}

} // namespace tandle::pull_down
