#pragma once

#include "tandle/shell/MenuBarIcon.h"
#include "tandle/shell/StatusItemBadge.h"

#include <QIcon>
#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace tandle {

// The application's icon in the desktop's tray: the plant in the chosen style, a badge while a
// paste stack runs, and the clipboard's short title as its tool tip (trays show no text beside
// an icon). A left click toggles the popover; the context menu carries the application commands.
// Without a tray the item still exists and docks by itself when a tray appears.
class StatusItem {
public:
    struct Actions {
        std::function<void()> toggle;
        std::function<void()> openSettings;
        // Empty while no updater is configured: the entry is then disabled.
        std::function<void()> checkForUpdates;
        std::function<void()> quit;
        // The update entry's text, which says why it is disabled; empty gives
        // `checkForUpdatesTitle`.
        QString checkForUpdatesText = {};
    };

    static constexpr const char* settingsTitle = "Settings…";
    static constexpr const char* checkForUpdatesTitle = "Check for Updates…";
    static constexpr const char* quitTitle = "Quit Tandle";
    static constexpr const char* defaultToolTip = "Tandle";

    explicit StatusItem(Actions actions);
    ~StatusItem();
    StatusItem(const StatusItem&) = delete;
    StatusItem& operator=(const StatusItem&) = delete;

    // The picture on the button: the still icon or a pulse frame.
    void setImage(const MenuBarImage& image);
    // Nothing hides the badge.
    void setBadge(std::optional<StackBadgeContent> badge);
    // Nothing clears the title.
    void setTitle(std::optional<QString> title);
    // A word of the program's own that the tool tip shows in place of the title while it is
    // set (that the program is saving before it quits); nothing gives the title back.
    void setNote(std::optional<QString> note);
    // The tool tip for a title: the clipboard's text shown as it stands, never read as markup.
    static QString toolTipFor(const QString& title);

    const MenuBarImage& image() const { return image_; }
    const std::optional<StackBadgeContent>& badge() const { return badge_; }
    const std::optional<QString>& title() const { return title_; }
    // The icon's place on screen (window-system coordinates, y down), for placing the popover
    // under it; none while no tray shows it.
    std::optional<QRect> buttonGeometry() const;
    // What the tray draws: the tinted image with the badge.
    QImage composedImage() const;

    QSystemTrayIcon& tray() { return *tray_; }
    QMenu& menu() { return *menu_; }

private:
    // An icon as the tray was given it, and what it was drawn from.
    struct DrawnIcon {
        qint64 image = 0; // the picture's cacheKey
        bool isTemplate = false;
        QRgb tint = 0;
        QRgb accent = 0;
        std::optional<StackBadgeContent> badge;
        QIcon icon;
    };
    // The icons drawn lately, so that every copy's pulse shows its frames without tinting them
    // again: a pulse showed 24 frames a copy, and drawing each cost more than recording it.
    static constexpr std::size_t drawnKept = 64;

    void redraw();
    const QIcon& drawnIcon();
    void updateToolTip();

    Actions actions_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    MenuBarImage image_;
    std::optional<StackBadgeContent> badge_;
    std::optional<QString> title_;
    std::optional<QString> note_;
    std::vector<DrawnIcon> drawn_; // least lately drawn first
};

} // namespace tandle
