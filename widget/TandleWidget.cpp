/*
 * Joins the provider, the view, the reloader, the saved position and the login entry into one
 * running widget. The constructor sets the window up and makes the connections; show then places
 * it and starts the timeline. From there entries flow from the reloader to the view, and moves
 * from the view to the saved position. Removal deletes the login entry first and ends the program
 * only if that worked.
 */
#include "widget/TandleWidget.h"

#include "widget/DesktopWindowHints.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>

namespace tandle::widget {

namespace {

// The primary screen comes first and the loop skips it, so it isn't listed twice.
QList<QRect> availableScreens() {
    QList<QRect> areas;
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        areas.append(primary->availableGeometry());
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            areas.append(screen->availableGeometry());
    return areas;
}

} // namespace

// provider_ must stay declared before view_ and reloader_: the view takes its zone function from
// it and the reloader keeps a reference to it. The clock has been moved from by then, so the zone
// is read through the provider.
TandleWidget::TandleWidget(WidgetClock clock, QSettings& settings, WidgetAutostart& autostart,
                           std::function<void()> quit)
    : provider_(std::move(clock)), view_(provider_.clock().zone), reloader_(provider_),
      position_(settings), autostart_(autostart), quit_(std::move(quit)) {
    view_.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint |
                         Qt::WindowDoesNotAcceptFocus);
    view_.setAttribute(Qt::WA_ShowWithoutActivating);
    view_.setWindowTitle(displayName());
    view_.setAccessibleName(displayName());
    view_.setAccessibleDescription(description());
    // Shown at once, before the first timeline, like the host's placeholder.
    view_.setEntry(provider_.placeholder());
    QObject::connect(&reloader_, &TimelineReloader::entryChanged, &view_,
                     &PlantWidgetView::setEntry);
    QObject::connect(&view_, &PlantWidgetView::moved, &view_,
                     [this](QPoint topLeft) { position_.store(topLeft); });
    QObject::connect(&view_, &PlantWidgetView::removeRequested, &view_, [this] { remove(); });
}

void TandleWidget::show() {
    const QPoint place =
        WidgetPosition::place(position_.stored(), view_.size(), availableScreens());
    view_.move(place);
    // Must stay before the show, as the hints are read when the window is mapped.
    keepOnDesktop(view_);
    view_.show();
    reloader_.start();
    autostart_.keep();
}

void TandleWidget::remove() {
    // A reason comes back only on failure; an entry that is already gone counts as removed.
    if (const std::optional<QString> reason = autostart_.remove()) {
        tellRemovalFailed(*reason);
        return;
    }
    view_.close();
    // Calling an empty std::function would throw, so a missing quit is skipped.
    if (quit_)
        quit_();
}

void TandleWidget::tellRemovalFailed(const QString& reason) {
    // A repeated attempt replaces the old alert, so they don't pile up. The alert deletes itself
    // on close, and the QPointer then turns null by itself.
    if (removalAlert_)
        removalAlert_->close();
    // Transient for the widget, which gives it the keyboard; modal to the widget alone, so the
    // program's loop keeps running.
    auto* alert =
        new QMessageBox(QMessageBox::Warning, PlantWidgetView::removeTitle(),
                        QStringLiteral("The widget can't be removed"), QMessageBox::Ok, &view_);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // A window manager stacks a transient with its owner, below every other window here.
    alert->setWindowFlag(Qt::WindowStaysOnTopHint);
    alert->setInformativeText(
        QStringLiteral("Its login entry could not be deleted (%1), so the widget would start again "
                       "at the next login. It stays until the entry can be deleted:\n\n%2")
            .arg(reason, QDir::toNativeSeparators(autostart_.filePath())));
    removalAlert_ = alert;
    alert->open();
}

} // namespace tandle::widget
