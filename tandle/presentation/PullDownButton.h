#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QToolButton;

namespace tandle {

// A button that opens its menu on a press, its title followed by the menu's arrow after a space
// ("All Apps ▾"). The style draws its own arrow in the button's corner, over the title's last
// letter or against its "…": that arrow is hidden, and the button is as wide as its title and
// arrow for any name. A right-to-left title keeps the arrow at the line's end.
namespace pull_down {

// Opens the button's menu on a press and hides the style's arrow; `rules` are the button's own
// style-sheet rules, kept beside it.
void make(QToolButton& button, const QString& rules = {});
// Shows `title` (a plain text: "&" shows as written) with the arrow after it.
void setTitle(QToolButton& button, const QString& title);
// Places the button's menu again once its entries changed while it is open (they may land after
// it opened): as the opening places it, for the size it has now. A closed menu is left alone.
void refitOpenMenu(QToolButton& button);
// Where a menu of `size` opens from the button at `anchor` on the screen's `room` (global
// coordinates): below the button when it fits there, else above it, else as low as the room
// lets it; never past the room's edges. `trailing` aligns it with the button's right edge.
QPoint menuOrigin(const QRect& anchor, QSize size, const QRect& room, bool trailing);

} // namespace pull_down

} // namespace tandle
