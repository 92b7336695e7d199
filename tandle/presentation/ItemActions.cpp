#include "tandle/presentation/ItemActions.h"

#include "core/store/HistoryStore.h"
#include "core/support/Executor.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/presentation/EditableText.h"

namespace tandle {

namespace {

const QString suppressFileDeleteKey = QStringLiteral("suppressScreenshotFileDeleteAlert");

} // namespace

ItemActions::ItemActions(HistoryStore& store, UserDefaults& defaults, Executor& executor,
                         Services services)
    : store_(store), defaults_(defaults), executor_(executor), services_(std::move(services)) {}

void ItemActions::choose(const ClipboardItem& listed, ChoicePaste how) {
    // A copy: the store may drop the row it was listed as (found gone) before this returns.
    const ClipboardItem item = listed;
    // Chosen again while it is made ready (a second Return on a row that shows nothing yet): the
    // choice under way goes on, rather than reading its item anew.
    if (!choice.get().isIdle() && choice.get().item == item.id)
        return;
    const std::uint64_t number = ++choices_;
    if (!how.paste)
        how.paste = [&panels = services_.panels] { panels.hidePanelsAndPaste(); };
    // Asked again right before the write, however late it comes: only the last choice, and
    // only one not taken back, is written and pasted.
    std::weak_ptr<char> alive = alive_;
    auto current = [this, alive, number] { return !alive.expired() && number == choices_; };
    // Written, the choice is no longer prepared: its row's mark goes before the paste hides the
    // panels, and a close after it takes nothing back.
    auto written = [this, alive, number, paste = std::move(how.paste)] {
        if (!alive.expired())
            settleChoice(number);
        paste();
    };
    auto dropped = [this, alive, number] {
        if (!alive.expired())
            settleChoice(number);
    };
    choice.set({ChoiceProgress::Stage::preparing, item.id});
    // The paste waits for the clipboard to offer the item: the writer may put a long text in
    // the clipboard's form a turn or more later.
    if (item.kind != ItemKind::text || !item.isTextTruncated) {
        services_.writer.copyItemThen(item, how.showToast, current, std::move(written),
                                      std::move(dropped));
    } else {
        // The paste follows the write, and the writer is handed the whole text: a large one is
        // read in the background first, so that the clipboard offers it when the paste comes.
        store_.withFullText(item, [this, current, item, showToast = how.showToast,
                                   written = std::move(written),
                                   dropped = std::move(dropped)](FullText text) {
            if (!current())
                return;
            // Only the whole text is the item: a part of it is not pasted in its place. The
            // panel stays, without the row when it is gone.
            if (!text.isWhole()) {
                dropped();
                services_.panels.showToast(notPastedMessage, notPastedToastSeconds);
                return;
            }
            ClipboardItem complete = item;
            complete.text = std::move(text.text);
            complete.isTextTruncated = false;
            services_.writer.copyItemThen(std::move(complete), showToast, current, written,
                                          dropped);
        });
    }
    markUnderWayLater(number, item.id);
}

void ItemActions::markUnderWayLater(std::uint64_t number, const Uuid& item) {
    // Still prepared once chosen: shown under way if it takes long enough to be seen.
    if (number != choices_ || choice.get().isIdle())
        return;
    std::weak_ptr<char> alive = alive_;
    executor_.postMainAfter(underWayDelay, [this, alive, number, item] {
        if (!alive.expired() && number == choices_ &&
            choice.get().stage == ChoiceProgress::Stage::preparing)
            choice.set({ChoiceProgress::Stage::underWay, item});
    });
}

void ItemActions::settleChoice(std::uint64_t number) {
    if (number == choices_ && !choice.get().isIdle())
        choice.set({});
}

void ItemActions::withdrawChoice() {
    ++choices_;
    if (choice.get().isIdle())
        return;
    // Closed before its item was ready: nothing reaches the clipboard or the window, and the
    // user is not left to find the paste missing.
    choice.set({});
    services_.panels.showToast(notPastedMessage, notPastedToastSeconds);
}

void ItemActions::copy(const ClipboardItem& item, bool showToast) {
    services_.writer.copyItem(item, std::nullopt, showToast);
}

void ItemActions::togglePreview(const ClipboardItem& item, PreviewCopyAction onCopy,
                                QWidget* anchor) {
    ItemWindows& windows = services_.windows;
    // First: a toggle that would only close the preview must still drop a vanished file.
    if (services_.files.isMissingOnDisk(item)) {
        windows.closePreview();
        store_.deleteItem(item);
        return;
    }
    if (windows.isPreviewVisible() && windows.previewItemID() == item.id) {
        windows.closePreview();
        return;
    }
    if (!onCopy)
        onCopy = [this](const ClipboardItem& shown) { choose(shown); };
    windows.showPreview(item, store_.imageURL(item), std::move(onCopy), anchor);
}

void ItemActions::editText(const ClipboardItem& item) {
    if (item.kind != ItemKind::text || !item.text)
        return;
    if (const auto refusal = tooLongToEdit(store_, item)) {
        services_.panels.showToast(*refusal, refusalToastSeconds);
        return;
    }
    std::weak_ptr<char> alive = alive_;
    withEditableText(store_, item, [this, alive, item](std::optional<ClipboardItem> editable) {
        if (alive.expired())
            return;
        if (!editable) {
            services_.panels.showToast(fullTextUnavailableMessage, refusalToastSeconds);
            return;
        }
        services_.windows.showForEditing(
            *editable, [this, item](const std::string& text) { store_.updateText(item, text); });
    });
}

void ItemActions::rewriteText(const ClipboardItem& item, const Rewrite& rewrite) {
    if (item.kind != ItemKind::text || !item.text)
        return;
    const bool large = store_.fullTextIsLarge(item);
    std::weak_ptr<char> alive = alive_;
    withEditableText(
        store_, item, [this, alive, item, rewrite, large](std::optional<ClipboardItem> editable) {
            if (alive.expired())
                return;
            if (!editable) {
                services_.panels.showToast(fullTextUnavailableMessage, refusalToastSeconds);
                return;
            }
            if (!large) {
                if (const std::optional<std::string> result = rewrite(*editable->text))
                    store_.updateText(item, *result);
                return;
            }
            // A rewrite of a large text takes as long as its reading: off the main thread too.
            Executor* executor = &executor_;
            executor->runInBackground(
                TaskPriority::userInitiated,
                [this, executor, alive, item, rewrite, text = std::move(*editable->text)] {
                    std::optional<std::string> result = rewrite(text);
                    if (!result)
                        return;
                    executor->postMain([this, alive, item, result = std::move(*result)]() mutable {
                        if (!alive.expired())
                            store_.updateText(item, std::move(result));
                    });
                });
        });
}

void ItemActions::annotateImage(const ClipboardItem& item, bool hidePanels) {
    if (item.kind != ItemKind::image)
        return;
    const std::optional<QImage> image = services_.files.imageForAnnotation(item);
    if (!image || image->isNull())
        return;
    if (hidePanels)
        services_.panels.hidePanels(false);
    services_.windows.showAnnotator(item, *image);
}

void ItemActions::deleteItem(const ClipboardItem& item, bool trashScreenshotFile, bool askFirst) {
    if (trashScreenshotFile && item.originalPath) {
        if (askFirst && !confirmScreenshotFileDelete())
            return;
        services_.files.trashScreenshot(*item.originalPath);
    }
    store_.deleteItem(item);
}

bool ItemActions::confirmScreenshotFileDelete() {
    if (defaults_.boolean(suppressFileDeleteKey, false))
        return true;
    Alert alert;
    alert.style = Alert::Style::informational;
    alert.message = QStringLiteral("The screenshot file will be moved to the Trash");
    alert.informativeText = QStringLiteral(
        "Deleting this item also moves the original screenshot out of your screenshots folder, "
        "because “Delete screenshot file when removing it from history” is on in Settings.");
    alert.buttons = {{QStringLiteral("Delete")}, {QStringLiteral("Cancel")}};
    alert.suppressionTitle = QStringLiteral("Do not show this again");
    const AlertAnswer answer = services_.dialogs.run(alert);
    if (answer.suppressed)
        defaults_.set(suppressFileDeleteKey, true);
    return answer.button == 0;
}

void ItemActions::perform(const DirectAction& action) {
    services_.directActions.perform(action);
    services_.panels.hidePanels(false);
}

void ItemActions::openURL(const std::string& url) {
    services_.directActions.openURL(url);
    services_.panels.hidePanels(false);
}

} // namespace tandle
