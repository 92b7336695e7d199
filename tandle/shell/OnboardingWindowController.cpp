#include "tandle/shell/OnboardingWindowController.h"

#include "tandle/platform/DefaultsKeys.h"
#include "tandle/platform/RoundedWindowShape.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/shell/OnboardingFlow.h"
#include "tandle/shell/OnboardingView.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace tandle {

namespace {

// A window that reports its closing, whatever closed it. Its title is hidden and it can be
// neither minimised, maximised nor resized: with no frame of the manager's, no title bar offers
// those (some managers keep minimise and maximise buttons whatever a window asks), and the view
// draws its own close button. It moves by its background.
class OnboardingWindow : public QWidget {
public:
    explicit OnboardingWindow(std::function<void()> willClose)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
          willClose_(std::move(willClose)) {
        setAttribute(Qt::WA_TranslucentBackground);
        // Without a compositor the card's corners would show the square window behind them.
        new RoundedWindowShape(*this, OnboardingView::cornerRadius);
    }
    void forgetCloseHandler() { willClose_ = nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        if (auto handler = std::move(willClose_))
            handler();
    }

private:
    std::function<void()> willClose_;
};

} // namespace

OnboardingWindowController::OnboardingWindowController(UserDefaults& defaults,
                                                       AccessibilityAccess& accessibility,
                                                       HotkeyCenter* hotkey,
                                                       OnboardingServices services)
    : defaults_(defaults), accessibility_(accessibility), hotkey_(hotkey),
      services_(std::move(services)) {
    Q_ASSERT_X(services_.hidePanels && services_.screenshotFolder && services_.screenshotWatcher,
               "OnboardingWindowController",
               "onboarding hides the panels and grants the screenshot folder for real");
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, &context_,
                     [this](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive)
                             applicationDidBecomeActive();
                     });
}

OnboardingWindowController::~OnboardingWindowController() {
    if (auto* window = static_cast<OnboardingWindow*>(window_.data())) {
        window->forgetCloseHandler();
        delete window;
    }
    releaseClosed();
}

OnboardingView* OnboardingWindowController::view() const {
    return window_ ? window_->findChild<OnboardingView*>() : nullptr;
}

void OnboardingWindowController::show() {
    if (services_.hidePanels)
        services_.hidePanels();
    if (!window_)
        makeWindow();
    // Shown anew, whether just made or brought forward again: page one, fresh permissions. A
    // window that merely becomes key again (back from the folder chooser) keeps its page.
    flow_->restart();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void OnboardingWindowController::makeWindow() {
    flow_ = std::make_unique<OnboardingFlow>(accessibility_, services_, [this] { complete(); });
    auto* window = new OnboardingWindow([this] { windowWillClose(); });
    window->setWindowTitle(QString());
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new OnboardingView(*flow_, defaults_, hotkey_, window));
    window->setFixedSize(OnboardingView::width, OnboardingView::height);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window_ = window;
}

void OnboardingWindowController::complete() {
    defaults_.set(QString::fromLatin1(defaults::hasCompletedOnboarding), true);
    if (window_)
        window_->close();
}

void OnboardingWindowController::windowWillClose() {
    defaults_.set(QString::fromLatin1(defaults::hasCompletedOnboarding), true);
    QWidget* window = window_.data();
    window_ = nullptr;
    if (!window)
        return;
    window->hide();
    closed_.push_back({window, std::move(flow_)});
    QTimer::singleShot(0, &context_, [this] { releaseClosed(); });
}

void OnboardingWindowController::releaseClosed() {
    // The window (and the view in it) before the flow the view draws.
    for (Closed& c : closed_)
        delete c.window.data();
    closed_.clear();
}

void OnboardingWindowController::applicationDidBecomeActive() {
    if (flow_ && window_)
        flow_->refreshPermissions();
}

} // namespace tandle
