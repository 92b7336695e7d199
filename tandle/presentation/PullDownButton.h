#pragma once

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

} // namespace pull_down

} // namespace tandle
