#include "tandle/settings/SettingsWindowController.h"

#include "tandle/settings/SettingsModel.h"
#include "tandle/settings/SettingsView.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace tandle {

namespace {

// A titled window, closable and minimisable but not resizable, that holds the view and its
// model and reports its closing, whatever closed it.
class SettingsWindow final : public QWidget {
public:
    SettingsWindow(SettingsServices services, std::function<void()> willClose)
        : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint),
          model_(std::make_unique<SettingsModel>(std::move(services))),
          willClose_(std::move(willClose)) {
        setWindowTitle(QString::fromLatin1(SettingsWindowController::title));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        view_ = new SettingsView(*model_, this);
        layout->addWidget(view_);
        // A preferences window closes with Esc and with the desktop's Close keys (Ctrl+W).
        // While a shortcut is recorded the recorder takes every key, these included.
        for (const QKeySequence& keys : QKeySequence::keyBindings(QKeySequence::Close) +
                                            QList<QKeySequence>{QKeySequence(Qt::Key_Escape)}) {
            auto* shortcut = new QShortcut(keys, this);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, this, &QWidget::close);
        }
    }
    ~SettingsWindow() override {
        // The view draws the model: it goes first.
        delete view_;
    }

    SettingsView* view() const { return view_; }
    void forgetCloseHandler() { willClose_ = nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        if (auto handler = std::move(willClose_))
            handler();
    }

private:
    std::unique_ptr<SettingsModel> model_;
    SettingsView* view_;
    std::function<void()> willClose_;
};

} // namespace

SettingsWindowController::SettingsWindowController(SettingsServices services)
    : services_(std::move(services)) {}

SettingsWindowController::~SettingsWindowController() {
    if (auto* window = static_cast<SettingsWindow*>(window_.data())) {
        window->forgetCloseHandler();
        delete window;
    }
}

SettingsView* SettingsWindowController::view() const {
    return window_ ? static_cast<SettingsWindow*>(window_.data())->view() : nullptr;
}

void SettingsWindowController::show() {
    if (services_.hidePanels)
        services_.hidePanels(false);
    if (window_) {
        if (window_->isMinimized())
            window_->showNormal();
        window_->show();
        window_->raise();
        window_->activateWindow();
        return;
    }
    makeWindow();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void SettingsWindowController::makeWindow() {
    auto* window = new SettingsWindow(services_, [this] { windowWillClose(); });
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window_ = window;
}

void SettingsWindowController::windowWillClose() {
    QWidget* window = window_.data();
    window_ = nullptr;
    if (!window)
        return;
    window->hide();
    // Let go once the close has unwound; the next show builds a new window and view.
    QTimer::singleShot(0, &context_,
                       [closed = QPointer<QWidget>(window)] { delete closed.data(); });
}

} // namespace tandle
