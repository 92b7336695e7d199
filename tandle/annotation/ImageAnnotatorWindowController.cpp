#include "tandle/annotation/ImageAnnotatorWindowController.h"

#include "tandle/platform/FocusTracker.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace tandle {

namespace {

// The window's close button ends the editor; the window itself stays for the next show.
class AnnotatorWindow final : public QWidget {
public:
    std::function<void()> onWillClose;

    // The window manager's title bar with its close, minimise and maximise buttons: it shows
    // the window's title, which would otherwise be the program's name.
    AnnotatorWindow() : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint) {
        setAttribute(Qt::WA_DeleteOnClose, false);
        setWindowTitle(QString::fromLatin1(ImageAnnotatorWindowController::title));
        setAccessibleName(QString::fromLatin1(ImageAnnotatorWindowController::title));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        if (onWillClose)
            onWillClose();
        QWidget::closeEvent(event);
    }
};

} // namespace

ImageAnnotatorWindowController::ImageAnnotatorWindowController(ImageAnnotatorServices services,
                                                               FocusTracker& focus)
    : services_(std::move(services)), focus_(focus) {
    services_.close = [this] { close(); };
}

ImageAnnotatorWindowController::~ImageAnnotatorWindowController() {
    if (auto* window = static_cast<AnnotatorWindow*>(window_.get()))
        window->onWillClose = nullptr;
    delete view_.data();
}

void ImageAnnotatorWindowController::show(const std::optional<ClipboardItem>& item,
                                          const QImage& image) {
    if (!window_)
        makeWindow();
    dropContent();
    auto* view = new ImageAnnotatorView(services_, item, image, window_.get());
    window_->layout()->addWidget(view);
    view_ = view;
    // A minimised window stays minimised when shown again.
    if (window_->isMinimized())
        window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->show();
    window_->raise();
    window_->activateWindow();
    view->setFocus(Qt::ActiveWindowFocusReason);
    // Through the window system too: the window manager may refuse a plain activation while
    // another application is in front.
    focus_.activate(FocusTracker::WindowId(window_->winId()));
}

void ImageAnnotatorWindowController::close() {
    dropContent();
    if (window_)
        window_->hide();
}

void ImageAnnotatorWindowController::makeWindow() {
    auto* window = new AnnotatorWindow;
    window->onWillClose = [this] { dropContent(); };
    window->resize(initialSize);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), initialSize);
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window_.reset(window);
}

void ImageAnnotatorWindowController::dropContent() {
    ImageAnnotatorView* view = view_.data();
    view_.clear();
    if (!view)
        return;
    // Later: the editor may be the one asking (its Cancel or Done & Copy), or may be waiting
    // in its save chooser.
    view->hide();
    view->setParent(nullptr);
    view->release();
}

} // namespace tandle
