#include "tandle/shell/PanelPresenter.h"

#include "core/model/PickerPlacement.h"
#include "tandle/look/Motion.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/presentation/PopoverPanel.h"
#include "tandle/shell/PanelPlacement.h"

#include <QPropertyAnimation>

namespace tandle {

namespace {

std::vector<Rect> framesOf(const std::vector<ScreenFrames>& screens) {
    std::vector<Rect> frames;
    for (const ScreenFrames& s : screens)
        frames.push_back(s.frame);
    return frames;
}

} // namespace

// Placing. The formulas work in y-up points; the panel's frame is flipped here and nowhere else.

Rect PanelPresenter::frameOf(const QWidget& p) const {
    return windows_.toYUp(p.geometry());
}

void PanelPresenter::moveOrigin(PopoverPanel& p, Point origin) {
    const Rect frame{origin, {double(p.width()), double(p.height())}};
    p.move(windows_.toWindowSystem(frame).topLeft());
}

std::optional<ScreenFrames> PanelPresenter::screenUnderPointer() {
    const std::vector<ScreenFrames> screens = windows_.screens();
    if (const auto i =
            panel_placement::screenContaining(framesOf(screens), windows_.pointerLocation()))
        return screens[*i];
    return windows_.mainScreen();
}

std::optional<Point> PanelPresenter::positionPopover(PopoverPanel& p) {
    const auto button =
        services_.statusItemButtonFrame ? services_.statusItemButtonFrame() : std::nullopt;
    if (!button)
        return std::nullopt;
    const std::vector<ScreenFrames> screens = windows_.screens();
    const auto i = panel_placement::screenMostOverlapping(framesOf(screens), *button);
    if (!i)
        return std::nullopt;
    return panel_placement::underStatusItem(*button, screens[*i].visibleFrame, frameOf(p).size);
}

void PanelPresenter::placeCompactPanel(PopoverPanel& p) {
    p.setFrameAutosaveName(QString());
    const auto screen = screenUnderPointer();
    if (!screen)
        return;
    moveOrigin(p, PickerPlacement::origin(windows_.pointerLocation(), frameOf(p).size,
                                          screen->visibleFrame));
}

void PanelPresenter::placeSpotlightPanel(PopoverPanel& p) {
    p.setFrameAutosaveName(QString());
    const auto screen = screenUnderPointer();
    if (!screen)
        return;
    moveOrigin(p, panel_placement::centred(screen->visibleFrame, frameOf(p).size));
}

void PanelPresenter::placeSidePanel(PopoverPanel& p) {
    p.setFrameAutosaveName(QString());
    const auto screen = screenUnderPointer();
    if (!screen)
        return;
    const QByteArray edge =
        defaults_.string(QStringLiteral("sidePanelEdge"), QStringLiteral("right")).toUtf8();
    const Rect target = panel_placement::docked(screen->visibleFrame,
                                                std::string_view(edge.constData(), edge.size()));
    if (sideAnimation_)
        delete sideAnimation_.data();
    auto* animation = new QPropertyAnimation(&p, "geometry", &p);
    const MotionCurve curve = motions::panelMove();
    animation->setDuration(int(curve.seconds() * 1000));
    animation->setEasingCurve(easingCurveOf(curve));
    animation->setEndValue(windows_.toWindowSystem(target));
    sideAnimation_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void PanelPresenter::sidePanelEdgeDidChange() {
    if (sidePanel_ && sidePanel_->isVisible())
        placeSidePanel(*sidePanel_);
}

void PanelPresenter::clampToScreen(PopoverPanel* p) {
    if (!p)
        p = inlinePanel_ && inlinePanel_->isVisible() ? inlinePanel_.get() : panel_.get();
    if (!p)
        return;
    const Rect frame = frameOf(*p);
    const std::vector<ScreenFrames> screens = windows_.screens();
    std::optional<ScreenFrames> screen;
    if (const auto i = panel_placement::screenMostOverlapping(framesOf(screens), frame))
        screen = screens[*i];
    else
        screen = windows_.mainScreen();
    if (!screen)
        return;
    if (const auto origin = panel_placement::clamped(frame, screen->visibleFrame))
        moveOrigin(*p, *origin);
}

} // namespace tandle
