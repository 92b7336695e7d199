/*
 * Moves a paste stack along, writes the item it lands on to the clipboard and mirrors the result
 * in a floating panel. A move changes `stack_` first, then writes the item through the services,
 * then calls refresh(), which copies the stack into the published values the view listens to.
 * show() builds the panel once, places it and starts the hot keys and the Ctrl+V listener; hide()
 * undoes this but keeps the panel for the next stack. A run ends through finish(), with a sound,
 * or through cancel(), without one.
 */
#include "tandle/system/PasteStackHUDController.h"

#include "tandle/platform/RoundedWindowShape.h"
#include "tandle/platform/UserDefaults.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <cassert>
#include <unordered_set>

namespace tandle {

namespace {

const QString savedFrameKey =
    QStringLiteral("NSWindow Frame ") + QLatin1String(PasteStackHUDController::frameAutosaveName);

// Screen coordinates here run downwards from the top of the primary screen; placement is worked
// out upwards from its bottom, so both are flipped once against its height.
double primaryHeight() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().height() : 0;
}

// The result's y is the rectangle's lower edge measured up from the primary screen's bottom. On a
// primary screen 1080 high, a rectangle at y 100 and 200 high gets y 1080 - (100 + 200) = 780.
Rect toYUp(const QRect& r) {
    return Rect::make(r.x(), primaryHeight() - (r.y() + r.height()), r.width(), r.height());
}

// The way back needs the height, because the origin is the lower left corner while Qt places
// windows by the upper left one: origin y 60 and height 200 on a 1080 screen give 1080 - 60 - 200
// = 820.
QPoint topLeftFromYUp(const Point& origin, const QSize& size) {
    return QPoint(qRound(origin.x), qRound(primaryHeight() - origin.y - size.height()));
}

// The frameless floating card: a rounded, translucent container with a hairline border, like a
// popover material, around the heads-up view. Reports the moves the user makes by dragging.
class HUDPanel : public QWidget {
public:
    static constexpr double cornerRadius = 14;

    // The panel must not take the keyboard focus when shown or clicked, or the user's Ctrl+V would
    // go to it and not to the application being pasted into.
    explicit HUDPanel(std::function<void()> onMoved)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus),
          onMoved_(std::move(onMoved)) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QLatin1String(PasteStackHUDController::frameAutosaveName));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setAlignment(Qt::AlignTop);
        // As large as the card: its height follows the stack up to the card's tallest, past
        // which the list inside scrolls.
        layout->setSizeConstraint(QLayout::SetFixedSize);
        // Without a compositor the rounded corners would be black squares.
        new RoundedWindowShape(*this, cornerRadius);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset by half of the 0.5 pen, so the border stays inside the widget and is not cut at
        // its edge.
        const QRectF r = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
        QColor material = palette().color(QPalette::Window);
        material.setAlphaF(0.9f);
        p.setPen(QPen(QColor(255, 255, 255, 31), 0.5));
        p.setBrush(material);
        p.drawRoundedRect(r, cornerRadius, cornerRadius);
    }
    // Qt sends this for moves made by the program as well, so the callback has to tell the two
    // apart.
    void moveEvent(QMoveEvent* event) override {
        QWidget::moveEvent(event);
        if (onMoved_)
            onMoved_();
    }

private:
    std::function<void()> onMoved_;
};

} // namespace

PasteStackHUDServices::PasteStackHUDServices(std::function<bool(const ClipboardItem&)> canCopy,
                                             std::function<void(const ClipboardItem&)> writeItem,
                                             std::function<void()> startPasteListener,
                                             std::function<void()> stopPasteListener)
    : canCopy(std::move(canCopy)), writeItem(std::move(writeItem)),
      startPasteListener(std::move(startPasteListener)),
      stopPasteListener(std::move(stopPasteListener)) {
    // `this->` matters here: the parameters have the same names as the members and were moved from
    // above.
    assert(this->canCopy && this->writeItem && this->startPasteListener &&
           this->stopPasteListener && "a paste stack needs the store, the writer and Ctrl+V");
}

PasteStackHUDController::PasteStackHUDController(PasteStack& stack, UserDefaults& defaults,
                                                 PasteStackHUDServices services,
                                                 PasteStackHUDView::Services viewServices)
    : stack_(stack), defaults_(defaults), services_(std::move(services)),
      viewServices_(std::move(viewServices)) {
    if (!services_.playEndSound)
        services_.playEndSound = [] { QApplication::beep(); };
}

PasteStackHUDController::~PasteStackHUDController() {
    *alive_ = false;
}

void PasteStackHUDController::bindHotkeys(std::function<void()>& onTrigger,
                                          std::function<void()>& onSelectPrevious,
                                          std::function<void()>& onSelectNext,
                                          std::function<void()>& onCancel) {
    const std::weak_ptr<bool> alive = alive_;
    const auto guarded = [this, alive](void (PasteStackHUDController::*move)()) {
        return [this, alive, move] {
            // The lock fails once the controller's members are gone, and the flag covers the time
            // in which its destructor is still running.
            if (auto a = alive.lock(); a && *a)
                (this->*move)();
        };
    };
    onTrigger = guarded(&PasteStackHUDController::trigger);
    onSelectPrevious = guarded(&PasteStackHUDController::selectPrevious);
    onSelectNext = guarded(&PasteStackHUDController::selectNext);
    onCancel = guarded(&PasteStackHUDController::cancel);
}

void PasteStackHUDController::show() {
    if (!stack_.isActive())
        return;
    // The published values are filled before the panel is built and placed, so the view starts
    // with the right rows and positionPanel() measures the right height.
    refresh();
    QWidget* panel = makePanel();
    // A second show() with the panel up leaves it where it is, but still activates the hot keys
    // and starts the listener again.
    if (!isVisible.get()) {
        positionPanel(*panel);
        if (services_.showOnAllDesktops)
            services_.showOnAllDesktops(*panel);
        panel->show();
        isVisible.set(true);
    }
    if (services_.activateHotkeys)
        services_.activateHotkeys();
    services_.startPasteListener();
}

void PasteStackHUDController::hide() {
    if (!isVisible.get())
        return;
    // Cleared first, so a hide() that comes back in from one of the calls below returns at once.
    isVisible.set(false);
    isAdvancing_ = false;
    services_.stopPasteListener();
    if (services_.deactivateHotkeys)
        services_.deactivateHotkeys();
    if (panel_)
        panel_->hide();
}

void PasteStackHUDController::refresh() {
    if (!stack_.isActive()) {
        hide();
        return;
    }
    // The items go out before the cursor, because the view scrolls on a cursor change and checks
    // the new index against the published items.
    const int c = stack_.cursor();
    items.set(stack_.items());
    cursor.set(c);
    position.set(stack_.position());
    total.set(stack_.total());
    isLooping.set(stack_.isLooping());
    currentItem.set(c >= 0 && c < stack_.total()
                        ? std::optional<ClipboardItem>(stack_.items()[static_cast<std::size_t>(c)])
                        : std::nullopt);
}

void PasteStackHUDController::advance() {
    if (!stack_.isActive()) {
        hide();
        return;
    }
    if (const auto item = stepPastVanished()) {
        write(item);
        refresh();
        return;
    }
    finish();
}

// Drops the items whose content is gone and moves to the next item that is still there. When the
// current item itself has gone, the next existing item already sits under the cursor's number
// or just after it, and it is the one to land on, not the item after it.
std::optional<ClipboardItem> PasteStackHUDController::stepPastVanished() {
    // A copy, since prune() below changes the stack while the old order and cursor are still
    // needed.
    const std::vector<ClipboardItem> before = stack_.items();
    const int oldCursor = stack_.cursor();
    std::unordered_set<Uuid> present;
    int keptBefore = 0;
    bool currentKept = false;
    bool keptAfter = false;
    for (int i = 0; i < static_cast<int>(before.size()); ++i) {
        const ClipboardItem& item = before[static_cast<std::size_t>(i)];
        if (!services_.canCopy(item))
            continue;
        present.insert(item.id);
        keptBefore += i < oldCursor ? 1 : 0;
        currentKept = currentKept || i == oldCursor;
        keptAfter = keptAfter || i > oldCursor;
    }
    stack_.prune(present);
    if (!stack_.isActive())
        return std::nullopt;
    // `keptBefore` is the index at which the first survivor after the cursor ends up. With A, B,
    // C, D and the cursor on B, losing A and B leaves C, D; keptBefore is 0, and jump(0) lands on
    // C where next() would skip to D.
    if (!currentKept && keptAfter)
        return stack_.jump(keptBefore);
    return stack_.next();
}

void PasteStackHUDController::finish() {
    // Stopped here as well as in hide(), which returns early when the panel is not visible.
    services_.stopPasteListener();
    hide();
    services_.playEndSound();
}

void PasteStackHUDController::trigger() {
    if (isAdvancing_)
        return;
    isAdvancing_ = true;
    advance();
    isAdvancing_ = false;
}

void PasteStackHUDController::selectPrevious() {
    if (!stack_.isActive())
        return;
    if (const auto item = stack_.previous()) {
        write(item);
        refresh();
    }
}

void PasteStackHUDController::selectNext() {
    const int count = stack_.total();
    if (!stack_.isActive() || count < 1)
        return;
    const int c = stack_.cursor();
    // With 3 items and the cursor at 2, a loop goes to (2 + 1) % 3 = 0, while a plain stack stays
    // at 2. The check for an empty stack above also keeps the modulo from dividing by zero.
    select(stack_.isLooping() ? (c + 1) % count : std::min(c + 1, count - 1));
}

void PasteStackHUDController::select(int index) {
    if (!stack_.isActive())
        return;
    if (const auto item = stack_.jump(index)) {
        write(item);
        refresh();
    }
}

void PasteStackHUDController::cancel() {
    services_.stopPasteListener();
    stack_.cancel();
    hide();
}

void PasteStackHUDController::write(const std::optional<ClipboardItem>& item) {
    if (item)
        services_.writeItem(*item);
}

QWidget* PasteStackHUDController::makePanel() {
    if (panel_)
        return panel_.get();
    // Only moves of the finished, visible panel outside positionPanel() are saved; otherwise the
    // default position would be stored as if the user had chosen it.
    auto panel = std::make_unique<HUDPanel>([this] {
        if (!placing_ && panel_ && panel_->isVisible())
            saveFrame(*panel_);
    });
    auto* view = new PasteStackHUDView(*this, defaults_, viewServices_, panel.get());
    panel->layout()->addWidget(view);
    panel_ = std::move(panel);
    return panel_.get();
}

// A panel 300 wide on a visible frame from x 0 to 1920 gets x 960 - 150 = 810. The y is that of
// the panel's lower edge.
Point PasteStackHUDController::defaultOrigin(const Rect& visibleFrame, const Size& panelSize) {
    return Point{visibleFrame.midX() - panelSize.width / 2, visibleFrame.minY() + panelBottomGap};
}

void PasteStackHUDController::positionPanel(QWidget& panel) {
    placing_ = true;
    // The size must be settled first, as the default position is worked out from it.
    panel.adjustSize();
    if (!restoreSavedFrame(panel)) {
        // The panel opens on the screen with the mouse pointer, or on the primary one if the
        // pointer is on none.
        QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            const Size size{double(panel.width()), double(panel.height())};
            const Point origin = defaultOrigin(toYUp(screen->availableGeometry()), size);
            panel.move(topLeftFromYUp(origin, panel.size()));
        }
    }
    placing_ = false;
}

// A frame saved by an earlier drag is used when it still lies on one of the screens.
bool PasteStackHUDController::restoreSavedFrame(QWidget& panel) {
    const QVariant saved = defaults_.value(savedFrameKey);
    if (!saved.canConvert<QRect>())
        return false;
    const QRect frame = saved.toRect();
    if (frame.isEmpty())
        return false;
    for (const QScreen* screen : QGuiApplication::screens()) {
        // Any overlap with a screen's available area is enough. Only the corner is restored, since
        // the size follows the number of items.
        if (screen->availableGeometry().intersects(frame)) {
            panel.move(frame.topLeft());
            return true;
        }
    }
    return false;
}

void PasteStackHUDController::saveFrame(const QWidget& panel) {
    // frameGeometry() fits the move() in restoreSavedFrame(): both count the window's frame, so
    // the panel doesn't creep from one run to the next.
    defaults_.set(savedFrameKey, panel.frameGeometry());
}

} // namespace tandle
