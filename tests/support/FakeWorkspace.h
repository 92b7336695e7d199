/*
 * Opening a URL, launching a command and selecting a file only append to a typed list and to one
 * shared log of names, so a test can check both the arguments and the order across kinds.
 * Questions about applications and icons are answered from fields the test fills beforehand, and
 * leave no entry in that log.
 */
#pragma once

#include "tandle/platform/Workspace.h"

#include <QHash>
#include <QList>

#include <mutex>

namespace tandle::test {

// A workspace that records every request and answers from what the test set up.
class FakeWorkspace final : public Workspace {
public:
    struct Selection {
        QString path;
        QString rootFolder;
        friend bool operator==(const Selection& a, const Selection& b) {
            return a.path == b.path && a.rootFolder == b.rootFolder;
        }
    };

    std::optional<LaunchCommand> terminal;
    std::optional<LaunchCommand> textEditor;
    // What a launch answers: false as when the program cannot be started.
    bool launchStarts = true;
    QHash<QString, QImage> runningIcons;
    QHash<QString, QImage> installedIcons;

    QList<QUrl> openedURLs;
    QList<LaunchCommand> launched;
    QList<Selection> selections;
    // Every request in order, e.g. "openURL", "launch", "select".
    QStringList calls;

    void openURL(const QUrl& url) override {
        openedURLs.append(url);
        calls.append(QStringLiteral("openURL"));
    }
    std::optional<LaunchCommand> terminalApplication() override { return terminal; }
    std::optional<LaunchCommand> textEditorApplication() override { return textEditor; }
    bool launchApplication(const LaunchCommand& command) override {
        // Recorded before the answer, so a launch that reports false still appears in both lists.
        launched.append(command);
        calls.append(QStringLiteral("launch"));
        return launchStarts;
    }
    void selectFile(const QString& path, const QString& rootFolder) override {
        selections.append({path, rootFolder});
        calls.append(QStringLiteral("select"));
    }
    QImage runningApplicationIcon(const QString& bundleID) override {
        std::lock_guard guard(iconLock_);
        ++iconLookups;
        // An id the test did not add gives a null image.
        return runningIcons.value(bundleID);
    }
    QImage installedApplicationIcon(const QString& bundleID) override {
        std::lock_guard guard(iconLock_);
        return installedIcons.value(bundleID);
    }

    // Counts running-icon lookups, misses included; installed-icon lookups leave it unchanged.
    int iconLookups = 0;

private:
    // Held only inside the two icon lookups; a test's direct access to the maps or the counter
    // does not take it.
    std::mutex iconLock_;
};

} // namespace tandle::test
