#pragma once

#include <QObject>

#include <functional>

namespace tandle {

// The application's "Settings…" command key: Ctrl+, pressed in any window of the application
// opens the settings, as the command of an application menu would. Installed on the
// application object; main thread only.
class SettingsShortcut final : public QObject {
public:
    explicit SettingsShortcut(std::function<void()> openSettings, QObject* parent = nullptr);

    // Whether a key press is the command's key.
    static bool matches(const class QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> openSettings_;
};

} // namespace tandle
