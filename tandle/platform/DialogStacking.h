#pragma once

class QWidget;

namespace tandle {

// Dialogs belong to the window that asked for them. The panels stay above other windows, so a
// dialog left to itself opens beneath the panel that asked and takes the keyboard there, where
// the user cannot see it. These make a dialog the window manager's dialog of its owner:
// transient for it, above it (kept on top when the owner is), and given the focus.
namespace DialogStacking {

// The window a dialog opened now belongs to: the window holding the keyboard, else the
// frontmost of our visible windows that stay on top; null when none is up.
QWidget* currentOwner();

// Prepares `dialog` (a top-level window not yet shown) for `owner`; a null owner leaves it a
// free-standing window. Call before showing it.
void attach(QWidget& dialog, QWidget* owner);

// Brings the shown `dialog` to the front with the keyboard focus.
void bringForward(QWidget& dialog);

} // namespace DialogStacking

} // namespace tandle
