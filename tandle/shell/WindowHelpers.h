#pragma once

#include <functional>

class QWidget;

namespace tandle {

// Keeps a titled window's title bar without its close, minimise and maximise buttons (the
// preview and the text-editor panels). A button the window does not have is left alone.
void hideTitleBarButtons(QWidget& window);

// Whether any of the three standard buttons is still asked of the title bar.
bool hasTitleBarButtons(const QWidget& window);

// The one body of "bring to the front" and "make key and bring to the front" of those panels:
// the buttons are hidden before and after `orderFront` runs.
void orderFrontHidingTitleBarButtons(QWidget& window, const std::function<void()>& orderFront);

} // namespace tandle
