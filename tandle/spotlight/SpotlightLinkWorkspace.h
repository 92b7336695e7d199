#pragma once

#include "tandle/platform/Workspace.h"

#include <functional>

namespace tandle {

// The desktop as the spotlight's link card sees it: everything goes to the real workspace except
// opening a link, which goes to `open` instead, so the panel's own rule opens it (http and https
// only, the panels hidden without bringing back the previous application).
class SpotlightLinkWorkspace final : public Workspace {
public:
    SpotlightLinkWorkspace(Workspace& inner, std::function<void(const QUrl&)> open)
        : inner_(inner), open_(std::move(open)) {}

    void openURL(const QUrl& url) override {
        if (open_)
            open_(url);
    }
    std::optional<LaunchCommand> terminalApplication() override {
        return inner_.terminalApplication();
    }
    std::optional<LaunchCommand> textEditorApplication() override {
        return inner_.textEditorApplication();
    }
    bool launchApplication(const LaunchCommand& command) override {
        return inner_.launchApplication(command);
    }
    void selectFile(const QString& path, const QString& rootFolder) override {
        inner_.selectFile(path, rootFolder);
    }
    QImage runningApplicationIcon(const QString& bundleID) override {
        return inner_.runningApplicationIcon(bundleID);
    }
    QImage installedApplicationIcon(const QString& bundleID) override {
        return inner_.installedApplicationIcon(bundleID);
    }

private:
    Workspace& inner_;
    std::function<void(const QUrl&)> open_;
};

} // namespace tandle
