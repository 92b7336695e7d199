#pragma once

#include <QWidget>

#include <functional>

namespace tandle {

// Hands the window that hosts it to a callback: one turn of the main queue after it is made,
// and at once on every later update, but only while it sits inside a window.
class WindowAccessor final : public QWidget {
public:
    explicit WindowAccessor(std::function<void(QWidget* window)> callback,
                            QWidget* parent = nullptr);
    void refresh();

private:
    std::function<void(QWidget*)> callback_;
};

// A small key cap ("Ctrl+K") beside a command.
class KeycapBadge final : public QWidget {
public:
    explicit KeycapBadge(const QString& text, QWidget* parent = nullptr);
    // The chord as the desktop writes it.
    const QString& text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

} // namespace tandle
