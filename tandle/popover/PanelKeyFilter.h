#pragma once

#include "tandle/popover/PopoverKeyCoordinator.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace tandle {

// Hands every key press aimed at a widget of one window to a panel key hook before the widget
// sees it, as a presentation panel does with its own hook; a true answer consumes the key.
class PanelKeyFilter : public QObject {
    Q_OBJECT
public:
    PanelKeyFilter(QWidget* window, PanelKeyHandler& onKeyDown);
    ~PanelKeyFilter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    PanelKeyHandler& onKeyDown_;
};

} // namespace tandle
