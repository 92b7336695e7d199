#pragma once

#include "app/popover/PopoverFixture.h"
#include "tandle/popover/HistoryRowActions.h"
#include "tandle/popover/RowContent.h"
#include "tandle/system/ThumbnailCache.h"

#include <set>

namespace tandle::test {

// The popover's model with the row actions and the environment its widgets are built with.
// Items in `missing` count as vanished from disk.
struct RowFixture : PopoverFixture {
    std::vector<std::string> trashedAfterDrag;
    // The rows' tag submenu, as the shell gives it; none when empty.
    std::function<MenuEntries(const ClipboardItem&)> tagSubmenu;
    HistoryRowActions rowActions{model, actions, store, *defaults, rowHooks()};
    ThumbnailCache thumbnails;
    RowEnvironment env{rowActions, executor, thumbnails, nullptr};

    explicit RowFixture(const std::string& letters = "edcba") : PopoverFixture(letters) {}

    RowHooks rowHooks() {
        RowHooks hooks;
        hooks.removeScreenshotAfterPaste = [this](const ClipboardItem& item) {
            trashedAfterDrag.push_back(labelOf(item));
        };
        hooks.isMissingOnDisk = [this](const ClipboardItem& item) {
            return services.missing.count(item.id) > 0;
        };
        hooks.tagSubmenu = [this](const ClipboardItem& item) {
            return tagSubmenu ? tagSubmenu(item) : MenuEntries{};
        };
        return hooks;
    }

    ClipboardItem addText(const std::string& text, std::optional<std::string> bundleID,
                          std::optional<std::string> name) {
        clock.advance(1);
        store.addText(text, std::move(bundleID), std::move(name));
        executor.runMain();
        return store.items.get().front();
    }

    ClipboardItem addFile(const std::string& path) {
        clock.advance(1);
        store.addFile(path, std::string("org.example.files"), std::string("Files"));
        executor.drain();
        return store.items.get().front();
    }
};

} // namespace tandle::test
