#pragma once

class QWidget;

namespace tandle {

// Lets a top-level window come on screen with its first picture. A window system shows a newly
// mapped window empty (black, for a see-through window) until the toolkit's first paint after the
// map has reached the screen; given a picture beforehand, it draws that from the very moment of
// the map instead. Call it while the window is about to be shown (from its show event, once its
// layout is done). Right before the map it runs what the window's widgets left for a later turn
// (the first paint would find it done), then paints the window once, into its backing store, and
// gives that picture: the exposure after the map finds nothing left to paint, only to show. The
// window system drops the picture once the window is exposed, so later resizes never bring an
// old one back.
// Returns false, and changes nothing, where the window system takes no picture (no X11 display,
// a window not yet created, or one of a depth this does not fill).
bool giveFirstFrame(QWidget& window);

} // namespace tandle
