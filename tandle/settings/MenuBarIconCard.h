#pragma once

#include "core/model/MenuBarIconStyle.h"
#include "core/support/Signal.h"

#include <QAbstractButton>
#include <QPointer>

#include <vector>

class QVariantAnimation;

namespace tandle {

class MenuBarIconPicker;
class SettingsModel;

// The style's status-icon picture as a template in `color`, `size` logical pixels square.
QPixmap menuBarStylePixmap(MenuBarIconStyle style, int size, const QColor& color,
                           qreal devicePixelRatio);

// The "Icon" card of the General page: the effective style's picture and title on a rounded
// card that brightens while the pointer is over it; a click opens or closes the icon chooser
// under it.
class MenuBarIconCard final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int width = 260;
    static constexpr int height = 42;
    static constexpr int hoverMilliseconds = 150;

    explicit MenuBarIconCard(SettingsModel& model, QWidget* parent = nullptr);
    ~MenuBarIconCard() override;

    // The open chooser, if any.
    MenuBarIconPicker* picker() const { return picker_.data(); }
    // How far the hover look has come, 0 to 1.
    double hoverProgress() const { return hover_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void showPicker(bool show);
    void animateHover(bool hovered);

    SettingsModel& model_;
    QPointer<MenuBarIconPicker> picker_;
    QVariantAnimation* hoverAnimation_;
    double hover_ = 0;
    std::vector<Connection> connections_;
};

} // namespace tandle
