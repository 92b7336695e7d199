/*
 * Shows, retargets and fades a full-screen overlay window for the dock's drop targets. The first
 * show() builds the window and later calls reuse it; setActiveEdge() and fadeOut() do nothing
 * while it is hidden. One opacity animation serves both directions, and its end value tells which
 * way it is going: 0 means the window hides when it finishes. The highlighted edge is kept twice,
 * published for observers and given to the view for drawing.
 */
#include "tandle/shell/DockSnapOverlayController.h"

#include "tandle/platform/RoundedWindowShape.h"
#include "tandle/shell/DockSnapOverlayView.h"

#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVBoxLayout>

namespace tandle {

DockSnapOverlayController::DockSnapOverlayController() = default;

DockSnapOverlayController::~DockSnapOverlayController() = default;

void DockSnapOverlayController::makePanel() {
    // A frameless, non-activating, click-through window above everything, on every desktop.
    panel_ = std::make_unique<QWidget>(
        nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                     Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                     Qt::NoDropShadowWindowHint);
    panel_->setAttribute(Qt::WA_TranslucentBackground);
    panel_->setAttribute(Qt::WA_ShowWithoutActivating);
    panel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(panel_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The view and the fade are children of the panel, so both raw pointers are freed with panel_.
    view_ = new DockSnapOverlayView(panel_.get());
    layout->addWidget(view_);
    // Without a compositing manager the see-through screen would be drawn black: the window
    // keeps only the targets, following them as they grow and shrink.
    auto* shape = new RoundedWindowShape(
        *panel_, [this](const QSize& size) { return view_->targetsOutline(QSizeF(size)); });
    QObject::connect(view_->animation(), &QVariantAnimation::valueChanged, shape,
                     [shape] { shape->refresh(); });
    fade_ = new QPropertyAnimation(panel_.get(), "windowOpacity", panel_.get());
    fade_->setDuration(fadeMilliseconds);
    QObject::connect(fade_, &QPropertyAnimation::finished, panel_.get(), [this] {
        // Only a fade that ran to 0 hides the window; stop() does not send finished, so an
        // interrupted fade-out leaves it up.
        if (fade_->endValue().toDouble() == 0.0)
            panel_->hide();
    });
}

void DockSnapOverlayController::show(QScreen* screen, std::optional<DockEdge> edge) {
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty())
        screen = QGuiApplication::screens().first();
    if (!screen)
        return;
    if (!panel_)
        makePanel();
    panel_->setScreen(screen);
    panel_->setGeometry(screen->geometry());
    view_->setColorScheme(ThemePalette::colorScheme(QGuiApplication::palette()));
    if (activeEdge.get() != edge)
        activeEdge.set(edge);
    view_->setActiveEdge(edge);
    // A window still fading out counts as visible, yet it has to be brought back; one that is
    // shown or fading in keeps its fade.
    const bool fadingOut =
        fade_->state() == QAbstractAnimation::Running && fade_->endValue().toDouble() == 0.0;
    if (panel_->isVisible() && !fadingOut)
        return;
    fade_->stop();
    panel_->setWindowOpacity(0);
    panel_->show();
    panel_->raise();
    fade_->setStartValue(0.0);
    fade_->setEndValue(1.0);
    fade_->start();
}

void DockSnapOverlayController::setActiveEdge(std::optional<DockEdge> edge) {
    if (!isVisible())
        return;
    if (activeEdge.get() != edge)
        activeEdge.set(edge);
    view_->setActiveEdge(edge);
}

void DockSnapOverlayController::fadeOut() {
    if (!isVisible())
        return;
    fade_->stop();
    // Starts from the present opacity, so that leaving midway through the fade-in, say at 0.4,
    // does not jump to full first.
    fade_->setStartValue(panel_->windowOpacity());
    fade_->setEndValue(0.0);
    fade_->start();
}

bool DockSnapOverlayController::isVisible() const {
    return panel_ && panel_->isVisible();
}

} // namespace tandle
