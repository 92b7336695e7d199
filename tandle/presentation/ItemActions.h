#pragma once

#include "core/support/Published.h"
#include "tandle/presentation/ChoiceProgress.h"
#include "tandle/presentation/Dialogs.h"
#include "tandle/presentation/ItemServices.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tandle {

class Executor;
class HistoryStore;
class UserDefaults;

// What a presentation does with one item (choose, copy, preview, annotate, edit, delete, direct
// action), the same in every presentation. Main thread only.
class ItemActions {
public:
    struct Services {
        ClipboardWriter& writer;
        PanelHost& panels;
        ItemWindows& windows;
        ItemFiles& files;
        DirectActionRunner& directActions;
        Dialogs& dialogs;
    };

    // Seconds the toast of a refused edit stays.
    static constexpr double refusalToastSeconds = 2.0;
    // How long a choice is prepared before its row shows it under way: a shorter wait is never
    // seen, so a quick choice never flickers.
    static constexpr double underWayDelay = 0.15;
    // What a close says when it takes back a choice still prepared, and for how long.
    static inline const QString notPastedMessage =
        QStringLiteral("Paste cancelled: the item was not pasted");
    static constexpr double notPastedToastSeconds = 2.0;

    ItemActions(HistoryStore& store, UserDefaults& defaults, Executor& executor, Services services);

    // What follows the write of a chosen item: its toast, and the paste, which runs only once
    // the item is what the clipboard offers. Without one, the panels hide giving the focus back
    // and the paste follows once the previous application has the keyboard again.
    struct ChoicePaste {
        bool showToast = true;
        std::function<void()> paste;
    };

    // Copies the item, then pastes it as `how` says. A large text is read and converted off the
    // main thread first, so the paste waits for it whatever its size, and `choice` tells how far
    // it is meanwhile; a later choice of another item replaces a choice still waiting for its
    // write, and the same item chosen again leaves the one under way to go on.
    void choose(const ClipboardItem& item, ChoicePaste how);
    void choose(const ClipboardItem& item) { choose(item, ChoicePaste{}); }
    // Takes back a choice still waiting for its write: it is neither written nor pasted, and a
    // toast tells the user so.
    void withdrawChoice();
    // The last choice's way to the clipboard; idle again once it is written, replaced, taken back
    // or found to have nothing to write.
    Published<ChoiceProgress> choice;
    void copy(const ClipboardItem& item, bool showToast);
    // Copies the items as one text joined by `delimiter` (only files and images: as files), then
    // runs `then` (the panel's own close). Texts cut to their beginning are read whole, and a
    // large join is made, off the main thread first: meanwhile `choice` shows the first item
    // prepared, as for a large row, and the panel waits. A text that cannot be read whole is not
    // joined cut: nothing is written, `then` does not run, and the user is told.
    void copyMerged(const std::vector<ClipboardItem>& items, PasteDelimiter delimiter,
                    std::function<void()> then = {});
    // Removes an item whose file has vanished (closing the preview, whatever it shows); closes
    // the preview when it shows this item; otherwise shows it beside `anchor` (none: centred),
    // the preview's copy button running `onCopy` on the shown item (by default choosing it).
    void togglePreview(const ClipboardItem& item, PreviewCopyAction onCopy = {},
                       QWidget* anchor = nullptr);
    // A text item in the preview's edit mode, with its complete text; refused with a toast when
    // that text cannot be read. A large text is read off the main thread first.
    void editText(const ClipboardItem& item);
    // Rewrites a text item's complete stored text (no toast, nothing copied); refused with a
    // toast when that text cannot be read. A rewrite giving none changes nothing. A large text
    // is read, and rewritten, off the main thread.
    using Rewrite = std::function<std::optional<std::string>(std::string_view)>;
    void rewriteText(const ClipboardItem& item, const Rewrite& rewrite);
    // An image item in the annotation editor, the panels hidden once the picture is loaded
    // (left to the caller without `hidePanels`); nothing when it cannot be loaded.
    void annotateImage(const ClipboardItem& item, bool hidePanels = true);
    // With `trashScreenshotFile` and an original path, trashes the file, asking first unless
    // `askFirst` is false; then removes the item. Declining keeps both.
    void deleteItem(const ClipboardItem& item, bool trashScreenshotFile, bool askFirst = true);
    // The alert before a screenshot file goes to the trash, unless the user suppressed it.
    bool confirmScreenshotFileDelete();
    void perform(const DirectAction& action);
    void openURL(const std::string& url);

    HistoryStore& store() { return store_; }
    Dialogs& dialogs() { return services_.dialogs; }
    ItemWindows& windows() { return services_.windows; }
    PanelHost& panels() { return services_.panels; }
    ClipboardWriter& writer() { return services_.writer; }
    DirectActionRunner& directActions() { return services_.directActions; }
    ItemFiles& files() { return services_.files; }

private:
    struct MergedChoice;
    // The choice numbered `number` is no longer prepared: it was written, or will not be.
    void settleChoice(std::uint64_t number);
    // Shows the choice of `item` under way once it has been prepared long enough to be seen.
    void markUnderWayLater(std::uint64_t number, const Uuid& item);
    // The merged choice's cut texts, read one after the other; then its join and write.
    void readMerged(std::shared_ptr<MergedChoice> merge);
    void writeMerged(std::shared_ptr<MergedChoice> merge, std::string joined);

    HistoryStore& store_;
    UserDefaults& defaults_;
    Executor& executor_;
    Services services_;
    std::uint64_t choices_ = 0;
    // Held weakly by answers that come after a read in the background.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

} // namespace tandle
