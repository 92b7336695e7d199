/*
 * Shows a short message in a floating capsule, places it clear of the application's other windows
 * and takes it away after a while. show() writes the message to the model, and the panel answers
 * by laying out its text and resizing; then the window is placed and shown, and a posted task sets
 * `visible`, which starts the fade. hideAfter() undoes this in two timed steps, first the fade and
 * then the window. A generation counter makes the timers of an earlier toast do nothing once a
 * newer one is shown, and delayed tasks check alive_ before they touch the presenter.
 */
#include "tandle/toast/ToastPresenter.h"

#include "tandle/look/Motion.h"
#include "tandle/platform/RoundedWindowShape.h"
#include "tandle/toast/ToastLayout.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace tandle {

// The toast window: a borderless, click-through, stay-on-top panel that never takes focus. It
// draws the model's message in a capsule and animates opacity and a small slide when `visible`
// changes; showing and hiding the window itself is the presenter's business.
class ToastPanel : public QWidget {
public:
    explicit ToastPanel(ToastPresenter::Model& model)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput),
          model_(model) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(ToastPresenter::panelSize);
        // Laying out the empty string gives one empty line, so the outline callback and paintEvent
        // have a real capsule to work with before the first message.
        layout_ = ToastLayout::of(QString(), QFontMetrics(font()));
        // Without a compositor the see-through panel around the capsule would be black.
        shape_ = new RoundedWindowShape(*this, [this](const QSize& size) {
            QPainterPath outline;
            const QRectF capsule(QPointF((size.width() - layout_.capsule.width()) / 2.0,
                                         (size.height() - layout_.capsule.height()) / 2.0),
                                 layout_.capsule);
            outline.addRoundedRect(capsule, layout_.cornerRadius(), layout_.cornerRadius());
            return outline;
        });
        setFont(ToastLayout::font(font()));
        // The outline depends on both layout_ and the window's size, so the refresh comes last. It
        // is needed even when the size stays the same: two short messages can share the 200 × 48
        // minimum panel while their capsules differ in width.
        messageChanged_ = model_.message.changed.connect([this](const QString& message) {
            layout_ = ToastLayout::of(message, QFontMetrics(font()));
            setFixedSize(layout_.panel);
            shape_->refresh();
            update();
        });
        visibleChanged_ = model_.visible.changed.connect([this](bool visible) {
            fade_.animateTo(visible ? 1.0 : 0.0,
                            visible ? motions::toastIn() : motions::toastOut());
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Shaped to the capsule (no compositor), the window can neither blend nor let a moved
        // capsule leave its shape: the capsule then simply shows while the panel is up.
        if (mask().isEmpty()) {
            // Slides down as it fades in, up as it fades out.
            const double progress = fade_.value();
            p.setOpacity(progress);
            // At progress 0.25 the capsule is drawn 6 pixels above its resting place at a quarter
            // of its opacity; at 1 the shift is zero.
            p.translate(0, -8.0 * (1.0 - progress));
        }
        const QFontMetrics fm(font());
        // The same centring as in the outline given to shape_. Change both together, or the
        // window's shape and the drawn capsule no longer coincide.
        const QRectF r(QPointF((width() - layout_.capsule.width()) / 2.0,
                               (height() - layout_.capsule.height()) / 2.0),
                       layout_.capsule);
        QPainterPath path;
        path.addRoundedRect(r, layout_.cornerRadius(), layout_.cornerRadius());
        QColor fill = palette().color(QPalette::Window);
        fill.setAlphaF(0.92f);
        p.fillPath(path, fill);
        QColor stroke = palette().color(QPalette::WindowText);
        stroke.setAlphaF(0.25f * 0.55f); // a secondary colour at 25 %
        p.setPen(QPen(stroke, 1));
        p.drawPath(path);
        p.setPen(palette().color(QPalette::WindowText));
        // Takes off the insets that ToastLayout::of added, which leaves the width of the widest
        // line and one line spacing for each line.
        const QRectF text = r.adjusted(ToastLayout::horizontalInset, ToastLayout::verticalInset,
                                       -ToastLayout::horizontalInset, -ToastLayout::verticalInset);
        for (int i = 0; i < layout_.lines.size(); ++i) {
            const QRectF line(text.x(), text.y() + i * fm.lineSpacing(), text.width(),
                              fm.lineSpacing());
            p.drawText(line, Qt::AlignCenter, layout_.lines[i]);
        }
    }

public:
    const ToastLayout& layout() const { return layout_; }

private:
    // Belongs to the presenter, so the panel must not outlive it.
    ToastPresenter::Model& model_;
    ToastLayout layout_;
    RoundedWindowShape* shape_ = nullptr;
    MotionValue fade_{this, [this](double) { update(); }};
    Connection messageChanged_;
    Connection visibleChanged_;
};

// The value in alive_ is never read. Delayed tasks hold a weak_ptr to it, which expires with the
// presenter.
ToastPresenter::ToastPresenter(Executor& executor)
    : executor_(executor), alive_(std::make_shared<int>(0)) {}

// Disconnected before the members go, so that a focus change while the panel is being destroyed
// cannot call back into the presenter.
ToastPresenter::~ToastPresenter() {
    QObject::disconnect(focusWatch_);
}

QWidget* ToastPresenter::panel() const {
    return panel_.get();
}

// The panel is kept after it hides, so this goes on returning the last message's lines.
QStringList ToastPresenter::shownLines() const {
    return panel_ ? panel_->layout().lines : QStringList();
}

// Centred at the top of the area: 1920 wide from x 0 with a toast of 200 gives x 860. Halves round
// away from zero, so a width of 1921 gives 861.
QPoint ToastPresenter::panelOrigin(const QRect& available, QSize size) {
    const double midX = available.x() + available.width() / 2.0;
    return QPoint(int(std::lround(midX - size.width() / 2.0)), available.y() + clearance);
}

// Tries the usual place first, then each pairing of the x and y positions that just clear a
// window's edge, and takes the free one nearest to the usual place, counting horizontal plus
// vertical distance.
QPoint ToastPresenter::panelOrigin(const QRect& available, QSize size,
                                   const std::vector<QRect>& keepClear) {
    const QPoint preferred = panelOrigin(available, size);
    const auto isFree = [&](QPoint origin) {
        const QRect toast(origin, size);
        if (!available.contains(toast))
            return false;
        return std::none_of(keepClear.begin(), keepClear.end(), [&](const QRect& window) {
            // Growing the window keeps the gap on all sides. The candidates below lie exactly that
            // far away and so just pass.
            return window.adjusted(-clearance, -clearance, clearance, clearance).intersects(toast);
        });
    };
    if (isFree(preferred))
        return preferred;
    // Beside or beneath each window in the way, or at the area's foot.
    std::vector<int> xs{preferred.x()};
    std::vector<int> ys{preferred.y(), available.bottom() + 1 - clearance - size.height()};
    for (const QRect& window : keepClear) {
        xs.push_back(window.left() - clearance - size.width());
        // QRect::right() is the last column inside: a window at x 100 and 50 wide has right() 149,
        // so the 1 is needed to start from 150. bottom() works the same way.
        xs.push_back(window.right() + 1 + clearance);
        ys.push_back(window.bottom() + 1 + clearance);
        ys.push_back(window.top() - clearance - size.height());
    }
    std::optional<QPoint> best;
    int bestDistance = 0;
    for (const int y : ys)
        for (const int x : xs) {
            const QPoint origin(x, y);
            const int distance = std::abs(y - preferred.y()) + std::abs(x - preferred.x());
            // The distance is compared first because isFree goes through every window; three
            // windows already give 7 × 8 candidates. On a tie the earlier candidate stays.
            if ((!best || distance < bestDistance) && isFree(origin)) {
                best = origin;
                bestDistance = distance;
            }
        }
    // With no free place the toast overlaps a window rather than staying away.
    return best.value_or(preferred);
}

int ToastPresenter::displayMilliseconds(double durationSeconds) {
    const double ms = durationSeconds * 1000.0;
    if (!(ms >= minimumDisplayMilliseconds)) // also catches NaN
        return minimumDisplayMilliseconds;
    // Checked before the cast, because converting a double beyond int's range is undefined;
    // infinity ends here too.
    if (ms >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(ms); // truncated
}

void ToastPresenter::show(const QString& message, double durationSeconds) {
    if (!panel_) {
        panel_ = std::make_unique<ToastPanel>(model_);
        // A panel summoned while the toast shows comes up above it, and may come up under it:
        // panels take the keyboard as they come.
        focusWatch_ = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, panel_.get(),
                                       [this](QWindow* window) {
                                           // A null window means that the focus left the
                                           // application, so none of its windows came up.
                                           if (window)
                                               windowCameUp();
                                       });
    }
    // Set before positionPanel(), which works with the panel's size, and the message handler
    // changes that size.
    model_.message.set(message);
    // Named by what it says, for tools that read a window's title (screen readers, tests).
    panel_->setWindowTitle(message);
    positionPanel();
    panel_->show();
    panel_->raise();
    std::weak_ptr<int> alive = alive_;
    // Runs after the window has been shown, so the fade in plays on a window that is already up.
    executor_.postMain([this, alive] {
        if (!alive.expired())
            model_.visible.set(true);
    });
    hideAfter(displayMilliseconds(durationSeconds));
}

void ToastPresenter::hideAfter(int milliseconds) {
    // If a second toast follows while the first is up, the first one's timer holds 1 and finds 2,
    // so it returns and the second keeps its full time.
    const std::uint64_t generation = ++generation_;
    std::weak_ptr<int> alive = alive_;
    executor_.postMainAfter(milliseconds / 1000.0, [this, alive, generation] {
        if (alive.expired() || generation != generation_)
            return;
        model_.visible.set(false);
        // The window stays until the fade has had time to end. The generation is compared again
        // because a new toast may arrive during the fade and needs the window.
        executor_.postMainAfter(orderOutAfterFadeSeconds, [this, alive, generation] {
            if (!alive.expired() && generation == generation_)
                panel_->hide();
        });
    });
}

void ToastPresenter::positionPanel() {
    // The toast goes to the screen under the pointer, or to the primary one when the pointer is on
    // none.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return; // no screen: the panel stays where it was
    // Holds only this application's visible windows, with their frames. The panel itself is left
    // out, or it would block its own place.
    std::vector<QRect> shown;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != panel_.get() && window->isVisible() && !window->isMinimized() &&
            window->windowType() != Qt::Desktop)
            shown.push_back(window->frameGeometry());
    panel_->move(panelOrigin(screen->availableGeometry(), panel_->size(), shown));
}

void ToastPresenter::windowCameUp() {
    // Once `visible` is false the toast is fading out and is left where it is.
    if (!panel_ || !panel_->isVisible() || !model_.visible.get())
        return;
    positionPanel();
    // Still needed after the move, since the toast may have found no free place and lie under the
    // new window.
    panel_->raise();
}

} // namespace tandle
