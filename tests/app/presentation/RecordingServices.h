#pragma once

#include "tandle/presentation/ItemActions.h"

#include "core/model/ClipboardItem.h"
#include "core/paste/PasteStack.h"
#include "core/support/Executor.h"
#include "support/ScriptedDialogs.h"
#include "support/StoreFixture.h"

#include <QBuffer>
#include <QImage>
#include <QString>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tandle::test {

// The label of an item in a log: its text, else its file name.
inline std::string labelOf(const ClipboardItem& item) {
    return item.text.value_or(item.fileName.value_or("?"));
}

// Fakes of the presentations' seams that write one shared log, so a test reads what reached
// the clipboard, the panels and the windows, and in which order.
struct RecordingServices final : ClipboardWriter,
                                 PanelHost,
                                 ItemWindows,
                                 ItemFiles,
                                 DirectActionRunner {
    std::vector<std::string> log;
    Executor* mainQueue = nullptr;
    bool previewVisible = false;
    std::optional<Uuid> previewID;
    std::set<Uuid> missing;
    std::optional<QImage> picture;
    std::function<void(const std::string&)> onSave;
    // The preview's copy action and the item it shows, as the real preview keeps them.
    PreviewCopyAction onCopy;
    std::optional<ClipboardItem> previewItem;
    QWidget* previewAnchor = nullptr;

    void copyItem(const ClipboardItem& item, const std::optional<std::string>& label,
                  bool showToast) override {
        log.push_back("copy " + labelOf(item) + (label ? " · " + *label : "") +
                      (showToast ? " toast" : ""));
    }
    void copyItemThen(ClipboardItem item, bool showToast, std::function<bool()> wanted,
                      std::function<void()> written, std::function<void()> dropped) override {
        if (wanted && !wanted()) {
            if (dropped)
                dropped();
            return;
        }
        copyItem(item, std::nullopt, showToast);
        if (written)
            written();
    }
    void copyItems(const std::vector<ClipboardItem>& items, PasteDelimiter delimiter,
                   bool showToast) override {
        log.push_back("merge " + join(items, delimiter) + (showToast ? " toast" : ""));
    }
    void hidePanels(bool reactivate) override {
        log.push_back(reactivate ? "hide reactivate" : "hide");
    }
    // The paste follows a moment later, once the previous application has the keyboard.
    static constexpr double focusReturnSeconds = 0.05;
    void hidePanelsAndPaste() override {
        hidePanels(true);
        if (mainQueue)
            mainQueue->postMainAfter(focusReturnSeconds, [this] { log.push_back("paste"); });
    }
    void showToast(const QString& message, double) override {
        log.push_back("toast " + message.toStdString());
    }
    bool isPreviewVisible() const override { return previewVisible; }
    std::optional<Uuid> previewItemID() const override { return previewID; }
    void closePreview() override {
        if (!previewVisible)
            return;
        previewVisible = false;
        previewID.reset();
        previewItem.reset();
        onCopy = nullptr;
        log.push_back("close preview");
    }
    void showPreview(const ClipboardItem& item, const std::optional<std::filesystem::path>& image,
                     PreviewCopyAction copy, QWidget* anchor = nullptr) override {
        if (!previewVisible)
            previewAnchor = anchor;
        previewVisible = true;
        previewID = item.id;
        previewItem = item;
        if (copy)
            onCopy = std::move(copy);
        log.push_back("preview " + labelOf(item) + (image ? " with image" : ""));
    }
    // The preview's Copy button, Return or Ctrl+C.
    void copyFromPreview() {
        if (onCopy && previewItem)
            onCopy(*previewItem);
    }
    void showForEditing(const ClipboardItem& item,
                        std::function<void(const std::string&)> save) override {
        onSave = std::move(save);
        log.push_back("edit " + labelOf(item));
    }
    void showAnnotator(const std::optional<ClipboardItem>& item, const QImage&) override {
        log.push_back("annotate " + (item ? labelOf(*item) : std::string("?")));
    }
    bool isMissingOnDisk(const ClipboardItem& item) override { return missing.count(item.id); }
    std::optional<QImage> imageForAnnotation(const ClipboardItem&) override { return picture; }
    bool trashScreenshot(const std::filesystem::path& file) override {
        log.push_back("trash " + file.filename().string());
        return true;
    }
    void perform(const DirectAction& action) override { log.push_back("perform " + title(action)); }
    void openURL(const std::string& url) override { log.push_back("open " + url); }
};

inline RecordingServices recordingOn(Executor& executor) {
    RecordingServices services;
    services.mainQueue = &executor;
    return services;
}

// A presentation among real parts: the history store and the settings in a temp folder, a
// frozen clock and a manual main queue; the seams recorded, the alerts scripted.
struct PresentationFixture : StoreFixture {
    PasteStack pasteStack;
    RecordingServices services = recordingOn(executor);
    ScriptedDialogs dialogs;
    ItemActions actions{
        store, *defaults, executor, {services, services, services, services, services, dialogs}};

    // Records texts oldest first, so the last one is the newest row; one second apart.
    std::vector<ClipboardItem> addTexts(const std::vector<std::string>& texts) {
        for (const std::string& text : texts) {
            clock.advance(1);
            store.addText(text, std::string("org.example.editor"), std::string("Editor"));
        }
        return store.items.get();
    }

    // A real PNG of one colour, recorded as a screenshot taken from `originalPath`.
    ClipboardItem addImage(const std::optional<std::string>& originalPath, QColor color = Qt::red) {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(color);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        clock.advance(1);
        store.addImage(ImageData(png.begin(), png.end()), std::string("org.example.shot"),
                       std::string("Shot"), originalPath, std::string("4×3"));
        executor.drain();
        return store.items.get().front();
    }

    // By its whole text: the window holds a long text cut to its beginning.
    ClipboardItem itemWithText(const std::string& text) {
        for (const ClipboardItem& item : store.items.get())
            if (store.fullText(item) == text)
                return item;
        return {};
    }
};

} // namespace tandle::test
