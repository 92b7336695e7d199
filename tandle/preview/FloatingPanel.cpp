#include "tandle/preview/FloatingPanel.h"

#include "tandle/platform/WindowBackgroundDrag.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace tandle {

FloatingPanel::FloatingPanel(const QString& title, QSize size, QSize minimumSize)
    // No frame of the window manager's: its title is hidden and it has none of the title bar's
    // buttons. The window moves by its background and resizes by its edges instead; the
    // customise hint says no buttons are wanted.
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint |
                           Qt::CustomizeWindowHint) {
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMinimumSize(minimumSize);
    resize(size);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    new WindowBackgroundDrag(*this, true);
}

FloatingPanel::~FloatingPanel() = default;

void FloatingPanel::setContentView(QWidget* view) {
    if (content_) {
        layout()->removeWidget(content_);
        delete content_;
    }
    content_ = view;
    layout()->addWidget(view);
}

void FloatingPanel::orderFront() {
    setAttribute(Qt::WA_ShowWithoutActivating);
    show();
    raise();
}

void FloatingPanel::makeKeyAndOrderFront() {
    show();
    raise();
    activateWindow();
}

void FloatingPanel::orderOut() {
    hide();
}

void FloatingPanel::closeEvent(QCloseEvent* event) {
    // Closing only hides the window; the controller forgets what it showed.
    QWidget::closeEvent(event);
    if (onWillClose)
        onWillClose();
}

} // namespace tandle
