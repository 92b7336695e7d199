/*
 * Keeps one tray icon, its menu and its tool tip in step with what the setters hand in. A new
 * picture or a changed badge goes through redraw(), which takes the finished icon from a small
 * cache or composes it, and which also makes the tray icon visible the first time. A title or note
 * only rewrites the tool tip, where the note wins over the title and the title over the default
 * text.
 */
#include "tandle/shell/StatusItem.h"

#include "tandle/platform/ControlText.h"

#include <QAction>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMenu>
#include <QPalette>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTextDocument>

#include <algorithm>

namespace tandle {

namespace {

Q_LOGGING_CATEGORY(shellLog, "Shell")

// Template images take the colour of text on the desktop's panels.
QColor templateColor() {
    return QGuiApplication::palette().color(QPalette::WindowText);
}

QColor accentColor() {
    return QGuiApplication::palette().color(QPalette::Highlight);
}

QAction* addAction(QMenu& menu, const char* title, const std::function<void()>& action) {
    QAction* item = menu.addAction(controlText(QString::fromUtf8(title)));
    item->setEnabled(static_cast<bool>(action));
    // The lambda holds its own copy of the function, since the reference passed in need not
    // outlive this call.
    if (action)
        QObject::connect(item, &QAction::triggered, item, [action] { action(); });
    return item;
}

} // namespace

StatusItem::StatusItem(Actions actions)
    : actions_(std::move(actions)), menu_(std::make_unique<QMenu>()),
      tray_(std::make_unique<QSystemTrayIcon>()) {
    addAction(*menu_, settingsTitle, actions_.openSettings);
    QAction* updates = addAction(*menu_, checkForUpdatesTitle, actions_.checkForUpdates);
    if (!actions_.checkForUpdatesText.isEmpty())
        updates->setText(controlText(actions_.checkForUpdatesText));
    menu_->addSeparator();
    addAction(*menu_, quitTitle, actions_.quit);
    tray_->setContextMenu(menu_.get());
    tray_->setToolTip(QString::fromUtf8(defaultToolTip));
    // The lambda uses this object through a plain pointer. That holds because the tray, which is
    // both sender and context, is destroyed with this object and before `actions_`, declared ahead
    // of it.
    QObject::connect(tray_.get(), &QSystemTrayIcon::activated, tray_.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         // Other reasons, such as a double or middle click, do nothing here.
                         if (reason == QSystemTrayIcon::Trigger && actions_.toggle)
                             actions_.toggle();
                     });
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        qCWarning(shellLog) << "No system tray is available: the status icon is not shown; the "
                               "history stays reachable with the hot key.";
}

StatusItem::~StatusItem() {
    // The tray does not own its context menu, so it lets go of it while both still exist.
    tray_->setContextMenu(nullptr);
}

void StatusItem::setImage(const MenuBarImage& image) {
    image_ = image;
    redraw();
}

void StatusItem::setBadge(std::optional<StackBadgeContent> badge) {
    if (badge_ == badge)
        return;
    badge_ = badge;
    redraw();
}

void StatusItem::setTitle(std::optional<QString> title) {
    title_ = std::move(title);
    updateToolTip();
}

void StatusItem::setNote(std::optional<QString> note) {
    note_ = std::move(note);
    updateToolTip();
}

void StatusItem::updateToolTip() {
    tray_->setToolTip(note_    ? *note_
                      : title_ ? toolTipFor(*title_)
                               : QString::fromUtf8(defaultToolTip));
}

QString StatusItem::toolTipFor(const QString& title) {
    // Tool tips guess: a text that looks like HTML is drawn as HTML. Written out as rich text
    // that holds the text escaped, it always reads as the characters copied.
    if (!Qt::mightBeRichText(title))
        return title;
    return Qt::convertFromPlainText(title, Qt::WhiteSpaceNormal);
}

std::optional<QRect> StatusItem::buttonGeometry() const {
    const QRect geometry = tray_->geometry();
    // A tray host may give no usable rectangle even for a visible icon; the caller then gets
    // nothing instead of a false place at the origin.
    if (!tray_->isVisible() || !geometry.isValid() || geometry.isEmpty())
        return std::nullopt;
    return geometry;
}

QImage StatusItem::composedImage() const {
    QImage image = image_.isTemplate && !image_.image.isNull()
                       ? menubar_icon::tinted(image_.image, templateColor())
                       : image_.image;
    // The badge goes on after the tint, which would otherwise recolour it too.
    if (badge_ && !image.isNull())
        image = stack_badge::overlay(image, *badge_, accentColor());
    return image;
}

// The reference points into `drawn_`, so it lasts only until the next call changes that vector;
// redraw() hands it to the tray at once.
const QIcon& StatusItem::drawnIcon() {
    // Everything composedImage() depends on must be in this key, or a stale icon would be shown.
    // The two palette colours are there so that the first redraw after a change of theme draws
    // anew.
    const DrawnIcon key{image_.image.cacheKey(),
                        image_.isTemplate,
                        templateColor().rgba(),
                        accentColor().rgba(),
                        badge_,
                        {}};
    const auto same = [&key](const DrawnIcon& drawn) {
        return drawn.image == key.image && drawn.isTemplate == key.isTemplate &&
               drawn.tint == key.tint && drawn.accent == key.accent && drawn.badge == key.badge;
    };
    if (const auto found = std::find_if(drawn_.begin(), drawn_.end(), same);
        found != drawn_.end()) {
        // Kept as the latest drawn: the pictures in use stay, those left go first.
        std::rotate(found, found + 1, drawn_.end());
        // With A, B, C, D kept and B found, the rotation leaves A, C, D, B: the match is now at
        // the back, no longer at `found`.
        return drawn_.back().icon;
    }
    if (drawn_.size() >= drawnKept)
        drawn_.erase(drawn_.begin());
    drawn_.push_back(key);
    drawn_.back().icon = QIcon(QPixmap::fromImage(composedImage()));
    return drawn_.back().icon;
}

void StatusItem::redraw() {
    tray_->setIcon(drawnIcon());
    // Shown once it has a picture; without a tray it docks when one appears.
    if (!tray_->isVisible())
        tray_->show();
}

} // namespace tandle
