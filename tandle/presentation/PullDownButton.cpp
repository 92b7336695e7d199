#include "tandle/presentation/PullDownButton.h"

#include "tandle/platform/ControlText.h"

#include <QMenu>
#include <QScreen>
#include <QToolButton>

#include <algorithm>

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

void refitOpenMenu(QToolButton& button) {
    QMenu* menu = button.menu();
    if (!menu || !menu->isVisible())
        return;
    const QRect anchor(button.mapToGlobal(QPoint(0, 0)), button.size());
    QScreen* screen = button.screen();
    if (!screen)
        return;
    // Entries added to an open menu grow it where it stands; past the screen's height it takes
    // more columns, whose height is the screen's.
    const QSize size = menu->sizeHint();
    const QRect room = screen->availableGeometry();
    const QRect shown(menu->pos(), size);
    // Still whole where it is (entries that left it): it stays under the pointer.
    const QPoint origin = room.contains(shown)
                              ? shown.topLeft()
                              : menuOrigin(anchor, size, room, button.isRightToLeft());
    menu->setGeometry(QRect(origin, size));
}

QPoint menuOrigin(const QRect& anchor, QSize size, const QRect& room, bool trailing) {
    int y = anchor.bottom() + 1;
    if (y + size.height() - 1 > room.bottom()) {
        const int above = anchor.top() - size.height();
        y = above >= room.top() ? above : room.bottom() - size.height() + 1;
    }
    y = std::max(y, room.top());
    const int left = trailing ? anchor.right() - size.width() + 1 : anchor.left();
    const int x = std::max(room.left(), std::min(left, room.right() - size.width() + 1));
    return {x, y};
}

} // namespace tandle::pull_down
