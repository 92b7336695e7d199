#include "tandle/shell/PanelPresenter.h"

#include "core/model/PickerPlacement.h"
#include "tandle/look/Motion.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/presentation/PopoverPanel.h"
#include "tandle/shell/PanelPlacement.h"

#include <QEvent>
#include <QPropertyAnimation>

namespace tandle {

namespace {

// The least height the panel's content takes: a shorter frame is grown by the toolkit, downwards.
int neededHeight(const QWidget& panel) {
    return panel.minimumSizeHint().height();
}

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
    sideNeededHeight_ = neededHeight(p);
    const Rect target = panel_placement::docked(
        screen->visibleFrame, std::string_view(edge.constData(), edge.size()), sideNeededHeight_);
    if (sideAnimation_)
        delete sideAnimation_.data();
    // A dock about to come on screen comes there in its place: sliding there from wherever it
    // stood while hidden (at its first show, the screen's corner) would show it on its way.
    if (!p.isVisible()) {
        p.setGeometry(windows_.toWindowSystem(target));
        return;
    }
    auto* animation = new QPropertyAnimation(&p, "geometry", &p);
    const MotionCurve curve = motions::panelMove();
    animation->setDuration(int(curve.seconds() * 1000));
    animation->setEasingCurve(easingCurveOf(curve));
    animation->setEndValue(windows_.toWindowSystem(target));
    sideAnimation_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool PanelPresenter::eventFilter(QObject* watched, QEvent* event) {
    // The layout has already taken its new size when its request reaches the filter: the tag row
    // or the stack bar came or went.
    if (event->type() == QEvent::LayoutRequest && sidePanel_ && watched == sidePanel_.get() &&
        sidePanel_->isVisible() && neededHeight(*sidePanel_) != sideNeededHeight_)
        placeSidePanel(*sidePanel_);
    return QObject::eventFilter(watched, event);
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
