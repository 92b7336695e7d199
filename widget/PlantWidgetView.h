#pragma once

#include "widget/PlantEntry.h"
#include "widget/PlantScene.h"

#include <QPoint>
#include <QTimeZone>
#include <QWidget>

#include <functional>
#include <optional>

class QMenu;

namespace tandle::widget {

// The window's face: paints one entry with the look of its hour, moves the window when dragged
// anywhere on it, and offers "Remove Widget" on a right click.
class PlantWidgetView : public QWidget {
    Q_OBJECT
public:
    // `zone` names the user's time zone at the moment of painting.
    explicit PlantWidgetView(std::function<QTimeZone()> zone, QWidget* parent = nullptr);

    const PlantEntry& entry() const { return entry_; }
    void setEntry(const PlantEntry& entry);
    PlantLook look() const { return PlantLook::forEntry(entry_, zone_()); }
    // The right-click menu.
    QMenu& menu() const { return *menu_; }

    static QString removeTitle() { return QStringLiteral("Remove Widget"); }

signals:
    // The window's top-left corner on the screen after it moved.
    void moved(QPoint position);
    // "Remove Widget" was chosen.
    void removeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::function<QTimeZone()> zone_;
    PlantEntry entry_;
    PlantScene scene_;
    QMenu* menu_;
    // Where the pointer holds the window while it is dragged. The window is moved by hand,
    // not by the window manager's move: a quick click would leave such a move running when the
    // button is released before the manager takes the pointer.
    std::optional<QPoint> grab_;
};

} // namespace tandle::widget
