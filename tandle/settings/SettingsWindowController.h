#pragma once

#include "tandle/settings/SettingsServices.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace tandle {

class SettingsView;

// Owns the one settings window: shows it (bringing back the open one, even minimised, or making
// a new one centred on the screen) and lets it go when it closes, so the next show starts with
// fresh view state. Main thread only.
class SettingsWindowController {
public:
    static constexpr const char* title = "Settings";

    explicit SettingsWindowController(SettingsServices services);
    ~SettingsWindowController();
    SettingsWindowController(const SettingsWindowController&) = delete;
    SettingsWindowController& operator=(const SettingsWindowController&) = delete;

    // Puts the history panels away without handing the focus back, then brings the window up.
    void show();

    // The open window and its view; null while none is open.
    QWidget* window() const { return window_.data(); }
    SettingsView* view() const;

private:
    void makeWindow();
    void windowWillClose();

    SettingsServices services_;
    QPointer<QWidget> window_;
    QObject context_; // scopes the deferred release of closed windows
};

} // namespace tandle
