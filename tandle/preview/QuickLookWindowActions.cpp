/*
 * Carries out what the user asks of the preview window, by button or by key. Key presses are
 * caught in eventFilter on the native window, turned into an action by handleKey, and end in the
 * same methods that the header's buttons call or in the model itself. The methods read the shown
 * item from the model and do nothing without one; those that need a file or a caller's function
 * check for it first. No key arrives until showEvent has installed the filter.
 */
#include "tandle/preview/QuickLookWindowView.h"

#include "tandle/links/WebMetadataCardLook.h"
#include "tandle/platform/Workspace.h"
#include "tandle/preview/QuickLookKeyMap.h"
#include "tandle/preview/QuickLookViewModel.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QUrl>
#include <QWindow>

// What the preview window's buttons and keys do.
namespace tandle {

void QuickLookWindowView::copyCurrentItem() {
    // A copy, not a reference: closeAndDelete closes the preview, which empties model_.item before
    // the item is deleted.
    const std::optional<ClipboardItem> item = model_.item.get();
    if (!item)
        return;
    // An item whose file has vanished is removed instead of copied, so onCopy never sees it.
    if (services_.isMissingOnDisk && services_.isMissingOnDisk(*item)) {
        if (services_.closeAndDelete)
            services_.closeAndDelete(*item);
        return;
    }
    if (model_.onCopy)
        model_.onCopy(*item);
}

void QuickLookWindowView::toggleEditOrAnnotate() {
    const std::optional<ClipboardItem>& item = model_.item.get();
    if (!item)
        return;
    if (item->kind == ItemKind::text)
        toggleEditing();
    else if (item->kind == ItemKind::image && !model_.loadedImage.get().isNull())
        annotateImage();
}

void QuickLookWindowView::toggleEditing() {
    // The empty callback and false start ordinary in-place editing, not direct edit mode.
    if (model_.isEditing.get())
        model_.cancelEditing();
    else
        model_.beginEditing({}, false);
}

void QuickLookWindowView::cancelOrClose() {
    if (model_.isEditing.get())
        model_.cancelEditing();
    else if (model_.onClose)
        model_.onClose();
}

void QuickLookWindowView::close() {
    if (model_.onClose)
        model_.onClose();
}

void QuickLookWindowView::annotateImage() {
    const std::optional<ClipboardItem> item = model_.item.get();
    if (!item || model_.loadedImage.get().isNull() || !services_.showAnnotator)
        return;
    // The shown picture may be a reduced decode; the editor works on, and saves, the whole one.
    const QImage image = model_.fullImage();
    if (!image.isNull())
        services_.showAnnotator(*item, image);
}

void QuickLookWindowView::openDetectedURL(const DetectedURL& link) {
    // Without a usable URL nothing opens and the preview stays as it is.
    const std::optional<QUrl> url = webMetadataCardURL(link.urlString);
    if (!url)
        return;
    services_.workspace.openURL(*url);
    if (model_.onClose)
        model_.onClose();
    if (services_.hidePanels)
        services_.hidePanels(false);
}

void QuickLookWindowView::openImageFile() {
    const std::optional<ClipboardItem> item = model_.item.get();
    // A held image has no file to open yet, and has not lost one either.
    if (!item || model_.showsHeldImage())
        return;
    // The caller's image file wins over the item's original path. With neither there is nothing to
    // look for, so the method returns without treating the item as lost; only a path that no
    // longer exists removes it.
    QString path;
    if (model_.imageURL.get())
        path = QString::fromStdString(model_.imageURL.get()->string());
    else if (item->originalPath)
        path = QString::fromStdString(*item->originalPath);
    else
        return;
    if (QFileInfo::exists(path))
        services_.workspace.openURL(QUrl::fromLocalFile(path));
    else if (services_.closeAndDelete)
        services_.closeAndDelete(*item);
}

void QuickLookWindowView::revealFileInFinder() {
    const std::optional<ClipboardItem> item = model_.item.get();
    if (!item || !item->filePath)
        return;
    const QString path = QString::fromStdString(*item->filePath);
    if (QFileInfo::exists(path))
        services_.workspace.selectFile(path, QString());
    else if (services_.closeAndDelete)
        services_.closeAndDelete(*item);
}

bool QuickLookWindowView::handleKey(int key, Qt::KeyboardModifiers modifiers) {
    // The edit state is part of the lookup, so one key can act differently while a text is edited.
    // True means the key is used up, even when the action had nothing to do, such as copying with
    // no item shown.
    switch (quickLookKeyAction(key, modifiers, model_.isEditing.get())) {
    case QuickLookKeyAction::none:
        return false;
    case QuickLookKeyAction::copy:
        copyCurrentItem();
        return true;
    case QuickLookKeyAction::toggleEditOrAnnotate:
        toggleEditOrAnnotate();
        return true;
    case QuickLookKeyAction::close:
        close();
        return true;
    case QuickLookKeyAction::cancelOrClose:
        cancelOrClose();
        return true;
    case QuickLookKeyAction::save:
        model_.saveEdits();
        return true;
    }
    return false;
}

bool QuickLookWindowView::eventFilter(QObject* watched, QEvent* event) {
    // The keys reach the window before any widget in it, as buttons' shortcuts would.
    if (watched == keyWindow_ && event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        // Returning true stops the key here; an unbound key goes on to the focused widget, which
        // is how typing reaches the editor.
        if (handleKey(key.key(), key.modifiers()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void QuickLookWindowView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The native window exists only once the widget is being shown, and may be a different one
    // later. The filter then moves from the old handle to the new one; showing again with the same
    // handle changes nothing.
    QWindow* handle = window()->windowHandle();
    if (handle && handle != keyWindow_) {
        if (keyWindow_)
            keyWindow_->removeEventFilter(this);
        keyWindow_ = handle;
        handle->installEventFilter(this);
    }
}

} // namespace tandle
