#include "tandle/preview/FloatingPanel.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace tandle {

FloatingPanel::FloatingPanel(const QString& title, QSize size, QSize minimumSize)
    // A title bar without buttons: the customise hint keeps the window manager from adding its
    // own, and only the title is asked for.
    : QWidget(nullptr,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMinimumSize(minimumSize);
    resize(size);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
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
