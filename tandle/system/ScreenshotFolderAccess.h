#pragma once

#include "core/support/Executor.h"
#include "core/support/Published.h"
#include "tandle/platform/FolderChooser.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tandle {

class Trash;
class UserDefaults;

// The grant to read and trash files in the user's screenshot folder, chosen once by the user
// and kept in the setting "screenshotFolderBookmark". The stored value is UTF-8 JSON,
// {"path": "/home/u/Pictures/Screenshots", "device": "2049", "inode": "1234567"}: the folder's
// absolute path and its st_dev and st_ino in decimal text. The grant is stale when that path no
// longer names the same folder (gone, or another folder in its place). Main thread only.
class ScreenshotFolderAccess {
public:
    static constexpr const char* prompt = "Grant Access";
    static constexpr const char* message =
        "Choose the folder your screenshots are saved to (usually Desktop).";
    // What the folder chooser is asked, the message in the desktop's words.
    static FolderChooserRequest chooserRequest();

    ScreenshotFolderAccess(UserDefaults& defaults, FolderChooser& chooser, Trash& trash,
                           Executor& executor);
    ScreenshotFolderAccess(const ScreenshotFolderAccess&) = delete;
    ScreenshotFolderAccess& operator=(const ScreenshotFolderAccess&) = delete;

    // A stored grant that still names its folder. Views may set it; restoreBookmark overwrites it.
    Published<bool> hasAccess{false};
    // The granted folder; none whenever there is no access.
    const std::optional<QString>& folder() const { return folder_; }

    // Reads the stored grant; one that is unreadable or stale is removed.
    void restoreBookmark();
    // Asks the user for the folder; the new access, or false when cancelled or the folder cannot
    // be recorded (the earlier grant then stays as it was).
    bool chooseFolder();
    // Moves a file of the granted folder (or of a folder inside it) to the Trash: true when it is
    // there now or was already gone. Paths outside the folder are refused with false.
    bool trashScreenshot(const QString& path);

    // Runs `work` on a background task of utility priority and hands its value to `done` on the
    // main thread; with no folder, `done` gets none at once. `work` must not touch this object.
    template <typename T>
    void withFolderAccess(std::function<T()> work, std::function<void(std::optional<T>)> done);

    // The stored form of a grant of `folder`; none when it is not a folder that can be read.
    static std::optional<QByteArray> makeBookmark(const QString& folder);
    // Whether `path` lies inside the granted folder, symbolic links resolved.
    bool contains(const QString& path) const;

private:
    UserDefaults& defaults_;
    FolderChooser& chooser_;
    Trash& trash_;
    Executor& executor_;
    std::optional<QString> folder_;
};

template <typename T>
void ScreenshotFolderAccess::withFolderAccess(std::function<T()> work,
                                              std::function<void(std::optional<T>)> done) {
    if (!folder_) {
        done(std::nullopt);
        return;
    }
    Executor* executor = &executor_;
    executor_.runInBackground(TaskPriority::utility, [executor, work = std::move(work),
                                                      done = std::move(done)]() mutable {
        auto value = std::make_shared<std::optional<T>>(work());
        executor->postMain([done = std::move(done), value] { done(std::move(*value)); });
    });
}

} // namespace tandle
