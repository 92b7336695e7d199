#pragma once

class QWidget;

namespace tandle::widget {

// Asks the X11 window manager to keep the window below the others, on every desktop and out
// of task bars and pagers. Call before the window is first shown: the states are read when it
// is mapped. Does nothing on other platforms.
void keepOnDesktop(QWidget& window);

} // namespace tandle::widget
