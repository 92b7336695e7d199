/*
 * Connects the item service interfaces to the parts that do the work: the clipboard monitor, the
 * history store, the direct actions and the preview and annotation windows. Apart from finding a
 * picture to annotate, the methods pass calls on, converting standard strings and paths to Qt's
 * types where needed and adding the store for the monitor and the existence cache. The picture
 * search tries up to three sources in turn and returns the first that decodes.
 */
#include "tandle/shell/ItemServicesImpl.h"

#include "core/store/HistoryStore.h"
#include "tandle/annotation/ImageAnnotatorWindowController.h"
#include "tandle/platform/Workspace.h"
#include "tandle/preview/QuickLookWindowController.h"
#include "tandle/preview/TextEditorWindowController.h"
#include "tandle/system/ClipboardMonitor.h"
#include "tandle/system/FileExistenceCache.h"
#include "tandle/system/ImageConversion.h"
#include "tandle/system/ScreenshotFolderAccess.h"

#include <QBuffer>
#include <QImageReader>

namespace tandle {

namespace {

// The picture the reader gives, oriented; none when it cannot be read.
std::optional<QImage> readOriented(QImageReader& reader) {
    // Has to be set before read(): it applies the rotation or mirroring stored with the picture,
    // as cameras do, to the pixels.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

std::optional<QImage> readPicture(const std::filesystem::path& file) {
    QImageReader reader(QString::fromStdString(file.string()));
    return readOriented(reader);
}

std::optional<QImage> readPicture(const ImageData& bytes) {
    // The reader reads through the buffer, so the buffer is declared first and outlives it.
    QBuffer buffer;
    buffer.setData(imageConversion::bytesOf(bytes));
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return readOriented(reader);
}

} // namespace

void MonitorClipboardWriter::copyItem(const ClipboardItem& item,
                                      const std::optional<std::string>& label, bool showToast) {
    std::optional<QString> text;
    if (label)
        text = QString::fromStdString(*label);
    monitor_.copyItem(item, store_, text, showToast);
}

void MonitorClipboardWriter::copyItemThen(ClipboardItem item, bool showToast,
                                          std::function<bool()> wanted,
                                          std::function<void()> written,
                                          std::function<void()> dropped) {
    // The callbacks are matched by position. The last two have the same type, so swapping written
    // and dropped would compile and report the opposite outcome.
    monitor_.writeChoice(std::move(item), store_, showToast,
                         {std::move(wanted), std::move(written), std::move(dropped)});
}

void MonitorClipboardWriter::copyItems(const std::vector<ClipboardItem>& items,
                                       PasteDelimiter delimiter, bool showToast) {
    monitor_.copyItems(items, store_, delimiter, showToast);
}

bool StoreItemFiles::isMissingOnDisk(const ClipboardItem& item) {
    return existence_.isMissingOnDisk(item, store_);
}

// For a screenshot that is no longer held and whose stored file was deleted, the first two sources
// give none and the original path decides the result, none included.
std::optional<QImage> StoreItemFiles::imageForAnnotation(const ClipboardItem& item) {
    // Held until its file can be written, the picture is in the store's memory.
    if (const auto held = store_.heldImage(item.id))
        if (std::optional<QImage> image = readPicture(*held))
            return image;
    if (const std::optional<std::filesystem::path> stored = store_.imageURL(item))
        if (std::optional<QImage> image = readPicture(*stored))
            return image;
    // The stored picture is gone or unreadable: the screenshot it was taken from.
    if (item.originalPath)
        return readPicture(*item.originalPath);
    return std::nullopt;
}

bool StoreItemFiles::trashScreenshot(const std::filesystem::path& file) {
    return screenshots_.trashScreenshot(QString::fromStdString(file.string()));
}

// The workspace must not be null, as the handler is given *workspace_ at once. The parameter is
// already moved from by then, so the member is used.
WorkspaceDirectActions::WorkspaceDirectActions(std::unique_ptr<Workspace> workspace,
                                               DirectActionHandler::TextWriter writeText,
                                               std::function<void()> syncAfterOwnWrite,
                                               DirectActionHandler::Notify notify)
    : workspace_(std::move(workspace)),
      handler_(*workspace_, std::move(writeText), std::move(syncAfterOwnWrite), std::move(notify)) {
}

// Defined here, where Workspace is a complete type, which deleting it through the unique_ptr
// requires.
WorkspaceDirectActions::~WorkspaceDirectActions() = default;

void WorkspaceDirectActions::openURL(const std::string& url) {
    handler_.openURL(QString::fromStdString(url));
}

bool PreviewItemWindows::isPreviewVisible() const {
    return preview_.isVisible();
}

std::optional<Uuid> PreviewItemWindows::previewItemID() const {
    return preview_.currentItemID();
}

void PreviewItemWindows::closePreview() {
    preview_.closePreview();
}

void PreviewItemWindows::showPreview(const ClipboardItem& item,
                                     const std::optional<std::filesystem::path>& imageFile,
                                     PreviewCopyAction onCopy, QWidget* anchor) {
    // The anchor and the callback change places between the two signatures.
    preview_.showPreview(item, imageFile, anchor, std::move(onCopy));
}

void PreviewItemWindows::showForEditing(const ClipboardItem& item,
                                        std::function<void(const std::string&)> onSave) {
    // Items are edited in the preview; the editor only has to exist, to be closed with it.
    (void)editor_;
    preview_.showForEditing(item, std::move(onSave));
}

void PreviewItemWindows::showAnnotator(const std::optional<ClipboardItem>& item,
                                       const QImage& image) {
    annotator_.show(item, image);
}

} // namespace tandle
