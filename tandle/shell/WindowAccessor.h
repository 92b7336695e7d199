#pragma once

#include <QWidget>

#include <functional>

namespace tandle {

// An empty widget that hands the window hosting it to `callback`: one turn of the event loop
// after it is created, and again whenever it is placed in a window or refreshed. Never called
// while the widget is in no window.
class WindowAccessor : public QWidget {
    Q_OBJECT
public:
    explicit WindowAccessor(std::function<void(QWidget*)> callback, QWidget* parent = nullptr);

    // The host's update: hands the window over at once when there is one.
    void refresh();

protected:
    bool event(QEvent* event) override;

private:
    std::function<void(QWidget*)> callback_;
};

} // namespace tandle
