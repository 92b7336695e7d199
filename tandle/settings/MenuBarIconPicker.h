#pragma once

#include "core/model/MenuBarIconStyle.h"

#include <QAbstractButton>
#include <QFrame>

namespace tandle {

class SettingsModel;

// One style in the chooser: its picture and label, marked in the accent colour when it is the
// effective style. A click chooses it.
class MenuBarIconTile final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int height = 50;

    MenuBarIconTile(SettingsModel& model, MenuBarIconStyle style, QWidget* parent = nullptr);
    MenuBarIconStyle style() const { return style_; }
    bool isSelectedStyle() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsModel& model_;
    MenuBarIconStyle style_;
};

// The menu-bar icon chooser: a popup under the card with a tile for each monochrome style.
// Clicking elsewhere closes it, which the model learns as the chooser being closed.
class MenuBarIconPicker final : public QFrame {
    Q_OBJECT
public:
    static constexpr int width = 250;

    MenuBarIconPicker(SettingsModel& model, QWidget* parent);
    // Opens under `anchor`, its top edge on the anchor's bottom edge.
    void popUpUnder(const QWidget& anchor);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    SettingsModel& model_;
};

} // namespace tandle
