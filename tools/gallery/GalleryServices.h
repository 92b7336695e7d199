/*
 * Answers the popover's service calls with fixed, inert results, so a picture can be drawn without
 * copying, pasting, opening a window or touching a file. Callbacks passed in are dropped without
 * being called. The one piece of state is the set of missing items, which the scene fills and the
 * missing-file query looks up.
 */
#pragma once

#include "tandle/presentation/Dialogs.h"
#include "tandle/presentation/ItemServices.h"

namespace tandle::gallery {

// The popover's seams with nothing behind them: the gallery only draws.
struct QuietServices final : ClipboardWriter,
                             PanelHost,
                             ItemWindows,
                             ItemFiles,
                             DirectActionRunner,
                             Dialogs {
    // Scene's row hook reads this set directly as well, so the rows and isMissingOnDisk() agree.
    std::set<Uuid> missing;

    void copyItem(const ClipboardItem&, const std::optional<std::string>&, bool) override {}
    // All three callbacks are dropped, so a caller that relies on one of them gets no further
    // here.
    void copyItemThen(ClipboardItem, bool, std::function<bool()>, std::function<void()>,
                      std::function<void()>) override {}
    void copyItems(const std::vector<ClipboardItem>&, PasteDelimiter, bool) override {}
    void hidePanels(bool) override {}
    void hidePanelsAndPaste() override {}
    void showToast(const QString&, double) override {}
    bool isPreviewVisible() const override { return false; }
    std::optional<Uuid> previewItemID() const override { return std::nullopt; }
    void closePreview() override {}
    void showPreview(const ClipboardItem&, const std::optional<std::filesystem::path>&,
                     PreviewCopyAction, QWidget*) override {}
    void showForEditing(const ClipboardItem&, std::function<void(const std::string&)>) override {}
    void showAnnotator(const std::optional<ClipboardItem>&, const QImage&) override {}
    bool isMissingOnDisk(const ClipboardItem& item) override { return missing.count(item.id) > 0; }
    std::optional<QImage> imageForAnnotation(const ClipboardItem&) override { return std::nullopt; }
    bool trashScreenshot(const std::filesystem::path&) override { return false; }
    void perform(const DirectAction&) override {}
    void openURL(const std::string&) override {}
    // Returns a default answer at once, so no picture waits for a user.
    AlertAnswer run(const Alert&) override { return {}; }
    bool isModalUp() const override { return false; }
};

} // namespace tandle::gallery
