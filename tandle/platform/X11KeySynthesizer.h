#pragma once

#include "tandle/platform/KeySynthesizer.h"

#include <memory>

namespace tandle {

class KeyWatcher;
class X11KeyDisplay;

// Keys sent with the XTest extension: the X server treats them as typed on the keyboard and
// delivers them to the focused window.
class X11KeySynthesizer final : public KeySynthesizer {
public:
    // The watcher, when given, is told to skip the paste this sends.
    explicit X11KeySynthesizer(KeyWatcher* watcher = nullptr);
    ~X11KeySynthesizer() override;

    bool paste() override;

private:
    std::unique_ptr<X11KeyDisplay> display_;
    KeyWatcher* watcher_;
};

} // namespace tandle
