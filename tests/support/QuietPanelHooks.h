#pragma once

#include "tandle/shell/PanelRuntime.h"

namespace tandle::test {

// Panel hooks for a composition test: every required hook does nothing (the delegate's focus
// rules would hide a panel whenever another window takes the keys); a test sets the one it
// watches.
inline PanelRuntimeHooks quietPanelHooks() {
    return {[](QWidget*) {}, [] {}, [] {}, [] {}, [] {}, [] {}, [](const QString&, double) {}};
}

} // namespace tandle::test
