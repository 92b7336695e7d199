#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

namespace tandle {

// The utility window of the preview and the text editor: above other windows, without a task-bar
// entry, frameless (its title is hidden, and it has no close, minimise or maximise button),
// moved by its background and resized by its edges. Its title names it to the desktop. Shown, it
// does not take the keyboard until asked to (makeKeyAndOrderFront). Hiding only orders it out;
// the window lives on to be shown again.
class FloatingPanel : public QWidget {
    Q_OBJECT
public:
    FloatingPanel(const QString& title, QSize size, QSize minimumSize);
    ~FloatingPanel() override;

    // The window system closes the window (the window controller's will-close).
    std::function<void()> onWillClose;

    // Hosts `view` over the whole window; the panel takes ownership.
    void setContentView(QWidget* view);
    QWidget* contentView() const { return content_; }

    // Brings the window to the front without taking the keyboard from the application in front.
    void orderFront();
    // ... and gives it the keyboard, activating the application.
    void makeKeyAndOrderFront();
    void orderOut();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* content_ = nullptr;
};

} // namespace tandle
