/*
 * Turns what the user does to a row into changes of the popover's state, calls on the item actions
 * or writes to the store. Hover, expansion, dragging and the transform popover live in the model's
 * state and are changed through model_.update. A drag runs from dragBegan to dragEnded, with
 * noteDropInsideOwnWindow called in between when the drop lands in one of our own windows.
 */
#include "tandle/popover/HistoryRowActions.h"

#include "core/store/HistoryStore.h"
#include "core/text/SmartDetector.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/popover/PopoverModel.h"
#include "tandle/presentation/ItemActions.h"
#include "tandle/system/ClipboardMonitor.h"

#include <QUrl>

namespace tandle {

HistoryRowActions::HistoryRowActions(PopoverModel& model, ItemActions& actions, HistoryStore& store,
                                     UserDefaults& defaults, RowHooks hooks)
    : model_(model), actions_(actions), store_(store), defaults_(defaults),
      hooks_(std::move(hooks)) {}

void HistoryRowActions::handleRowClick(const ClipboardItem& item, bool command, bool shift) {
    model_.handleRowClick(item, command, shift);
}

void HistoryRowActions::activate(const ClipboardItem& item) {
    actions_.choose(item);
}

void HistoryRowActions::setHoveredRow(const Uuid& id, bool hovering) {
    // Updates the model just when the value changes. If the pointer goes from row A to row B and
    // B's enter comes first, hoveredID is already B, so A's late leave matches neither branch.
    if (hovering && model_.state().hoveredID != id)
        model_.update([&id](PopoverState& s) { s.hoveredID = id; });
    else if (!hovering && model_.state().hoveredID == id)
        model_.update([](PopoverState& s) { s.hoveredID.reset(); });
}

void HistoryRowActions::setHoveredMoreButton(const Uuid& id, bool hovering) {
    // The header reports on every mouse move, so without these comparisons each move over the same
    // button would update the model again.
    if (hovering && model_.state().hoveredMoreButtonID != id)
        model_.update([&id](PopoverState& s) { s.hoveredMoreButtonID = id; });
    else if (!hovering && model_.state().hoveredMoreButtonID == id)
        model_.update([](PopoverState& s) { s.hoveredMoreButtonID.reset(); });
}

void HistoryRowActions::clearHover() {
    // With no hover to clear, the model is left alone and no needless update is made.
    if (!model_.state().hoveredID && !model_.state().hoveredMoreButtonID)
        return;
    model_.update([](PopoverState& s) {
        s.hoveredID.reset();
        s.hoveredMoreButtonID.reset();
    });
}

void HistoryRowActions::toggleExpanded(const Uuid& id) {
    model_.update([&id](PopoverState& s) {
        // erase returns how many ids it removed: 1 means the row was expanded and is now
        // collapsed, 0 means it was collapsed and is inserted.
        if (!s.expandedIDs.erase(id))
            s.expandedIDs.insert(id);
    });
}

void HistoryRowActions::toggleFavorite(const ClipboardItem& item) {
    store_.toggleFavorite(item);
}

void HistoryRowActions::toggleQuickLook(const ClipboardItem& item) {
    model_.togglePreview(item);
}

void HistoryRowActions::editText(const ClipboardItem& item) {
    actions_.editText(item);
}

void HistoryRowActions::annotateImage(const ClipboardItem& item) {
    actions_.annotateImage(item);
}

void HistoryRowActions::perform(const DirectAction& action) {
    actions_.perform(action);
}

void HistoryRowActions::openURL(const std::string& url) {
    actions_.openURL(url);
}

void HistoryRowActions::deleteItem(const ClipboardItem& item) {
    // Whether the file goes too is read from the model at the time of deletion, not when the row
    // was shown.
    actions_.deleteItem(item, model_.deleteFileOnDelete());
}

void HistoryRowActions::applyTransform(const ClipboardItem& item, RowTransform transform) {
    actions_.rewriteText(
        item, [transform](std::string_view text) { return transformText(transform, text); });
}

void HistoryRowActions::applyTransformFromPopover(RowTransform transform) {
    // Works on a copy of the item, so it stays valid even if the rewrite changes the model's
    // state. With no item set, the transform is skipped and the close below has nothing to do.
    if (const std::optional<ClipboardItem> item = model_.state().transformItem)
        applyTransform(*item, transform);
    closeTransformPopover();
}

void HistoryRowActions::closeTransformPopover() {
    if (model_.state().transformItem)
        model_.update([](PopoverState& s) { s.transformItem.reset(); });
}

void HistoryRowActions::confirmClearAppHistory(const std::string& bundleID,
                                               const std::string& appName) {
    const QString name = QString::fromStdString(appName);
    // Counted before the dialog opens, because the number is part of its text.
    const std::int64_t count = store_.countSource(bundleID);
    Alert alert;
    alert.style = Alert::Style::warning;
    alert.message = QStringLiteral("Clear ") + name + QStringLiteral(" history?");
    alert.informativeText = QString::number(count) + QStringLiteral(" items copied from ") + name +
                            QStringLiteral(" will be deleted. This can't be undone.");
    // Return answers "Cancel": only a deliberate click clears.
    alert.buttons = {{QStringLiteral("Clear"), true, false},
                     {QStringLiteral("Cancel"), false, true}};
    // 0 is the place of "Clear" in the list above, so the order of the buttons and this test must
    // change together.
    if (actions_.dialogs().run(alert).button == 0)
        store_.clearSource(bundleID);
}

void HistoryRowActions::dragBegan(const ClipboardItem& item) {
    // Clears any mark left from an earlier drag; otherwise this one could be taken for a drop
    // inside the app.
    droppedInside_ = false;
    model_.update([&item](PopoverState& s) { s.draggingID = item.id; });
}

void HistoryRowActions::dragEnded(bool accepted, const ClipboardItem& item) {
    // Three endings: a cancelled drag has accepted false; a drop on the Tags tab has accepted true
    // but droppedInside_ set; only accepted without that mark counts as pasted out.
    const bool draggedOut = accepted && !droppedInside_;
    droppedInside_ = false;
    if (draggedOut && hooks_.removeScreenshotAfterPaste)
        hooks_.removeScreenshotAfterPaste(item);
    // A screenshot goes shortly; its row stays hidden until then. Any other row comes back.
    const bool goesAway = draggedOut &&
                          item.sourceBundleID == ClipboardMonitor::screenshotSourceBundleID &&
                          defaults_.boolean(QStringLiteral("deleteScreenshotAfterPaste"), false);
    if (goesAway)
        return;
    // Reached by cancelled drags, drops inside the app and items that stay in the history;
    // clearing the id ends the drag for the row.
    model_.update([](PopoverState& s) { s.draggingID.reset(); });
}

bool HistoryRowActions::isMissingOnDisk(const ClipboardItem& item) const {
    // Without the hook, no item counts as missing.
    return hooks_.isMissingOnDisk && hooks_.isMissingOnDisk(item);
}

// The detected link must also pass a strict parse and have a scheme. A relative text such as
// "docs/page" is a valid QUrl but has no scheme, so it is refused. The result is the detector's
// own string, not one rewritten by QUrl.
std::optional<std::string> openableURL(const ClipboardItem& item) {
    if (item.kind != ItemKind::text || !item.text)
        return std::nullopt;
    const std::optional<DetectedURL> link = SmartDetector::detectURL(*item.text);
    if (!link)
        return std::nullopt;
    const QUrl url(QString::fromStdString(link->urlString), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return link->urlString;
}

} // namespace tandle
