// Save As…, Done & Copy and the history record of ImageAnnotatorView.
#include "tandle/annotation/ImageAnnotatorView.h"

#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"
#include "core/support/Executor.h"
#include "tandle/annotation/AnnotatedImageData.h"
#include "tandle/annotation/AnnotationCanvasView.h"
#include "tandle/annotation/ImageAnnotationRenderer.h"
#include "tandle/platform/SaveFileChooser.h"
#include "tandle/platform/ScreenshotLocation.h"
#include "tandle/system/ClipboardMonitor.h"

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QSaveFile>

namespace tandle {

namespace {

Q_LOGGING_CATEGORY(annotatorLog, "Annotation")

constexpr double savedToastSeconds = 2.5;
constexpr double copiedToastSeconds = 2.5;
constexpr double failureToastSeconds = 2.0;

const QString copiedMessage = QStringLiteral("✨ Annotated image copied to clipboard!");
const QString renderFailedMessage = QStringLiteral("Failed to render annotated image");
const QString saveFailedMessage = QStringLiteral("Failed to save annotated image");
const char* const screenshotAppName = "Screenshot";

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        return {};
    return bytes;
}

// The window the save chooser belongs to: the key window, else the first visible window kept
// above the others (normally the editor's own); none gives a free-standing chooser.
QWidget* saveChooserParent() {
    if (QWidget* key = QApplication::activeWindow())
        return key;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return window;
    return nullptr;
}

} // namespace

std::optional<AnnotatedImageData> AnnotatedImageData::encode(const QImage& image) {
    if (image.isNull())
        return std::nullopt;
    AnnotatedImageData data;
    data.png = encoded(image, "png");
    if (data.png.isEmpty())
        return std::nullopt;
    data.pixelSize = QStringLiteral("%1\u00D7%2").arg(image.width()).arg(image.height());
    return data;
}

void ImageAnnotatorView::commitTyping() {
    // The callout being typed belongs in the output with its text.
    AnnotationCanvasController& controller = canvas_->controller();
    if (const std::optional<Uuid> id = controller.textInputId())
        controller.commitText(*id);
}

QImage ImageAnnotatorView::renderAnnotated() {
    commitTyping();
    return ImageAnnotationRenderer::render(currentImage_, document_.elements(),
                                           document_.cropRect(), displaySize());
}

void ImageAnnotatorView::release() {
    if (saving_)
        released_ = true;
    else
        deleteLater();
}

void ImageAnnotatorView::saveImage() {
    if (saving_)
        return;
    const QImage rendered = renderAnnotated();
    if (rendered.isNull())
        return;
    SaveFileRequest request;
    request.suggestedName = defaultFileName(services_.clock.now().secondsSince1970);
    request.nameFilter = QStringLiteral("PNG image (*.png)");
    request.defaultSuffix = QStringLiteral("png");
    request.startFolder = ScreenshotLocation::picturesFolder();
    // The chooser runs its own event loop, in which another image may replace this editor: the
    // editor then stays until its save is done.
    saving_ = true;
    const std::optional<QString> path =
        services_.saveChooser.chooseSaveFile(request, saveChooserParent());
    saving_ = false;
    if (path)
        writeSaved(rendered, *path);
    if (released_)
        deleteLater();
}

void ImageAnnotatorView::writeSaved(const QImage& rendered, const QString& path) {
    const std::optional<AnnotatedImageData> data = AnnotatedImageData::encode(rendered);
    if (!data)
        return;
    // Written beside the target and renamed over it, so a failed write never leaves a
    // truncated file where the old one was.
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(data->png) == data->png.size() && file.commit();
    if (!written) {
        qCWarning(annotatorLog) << "Could not save the annotated image to" << path << ":"
                                << file.errorString();
        services_.showToast(saveFailedMessage, failureToastSeconds);
        return;
    }
    services_.showToast(QStringLiteral("Saved to ") + QFileInfo(path).fileName(),
                        savedToastSeconds);
}

void ImageAnnotatorView::doneAndCopy() {
    // Encoded before the clipboard is touched: without image data the work and the clipboard
    // stay as they are.
    const std::optional<AnnotatedImageData> data = AnnotatedImageData::encode(renderAnnotated());
    if (!data) {
        services_.showToast(renderFailedMessage, failureToastSeconds);
        return;
    }
    services_.monitor.copyImage(data->png);
    HistoryStore& store = services_.store;
    services_.executor.postMain([&store, png = data->png, size = data->pixelSize] {
        store.addImage(ImageData(png.begin(), png.end()),
                       std::string(ClipboardMonitor::screenshotSourceBundleID),
                       std::string(screenshotAppName), std::nullopt, size.toStdString());
    });
    services_.showToast(copiedMessage, copiedToastSeconds);
    if (services_.close)
        services_.close();
}

} // namespace tandle
