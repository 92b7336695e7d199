#pragma once

#include <QWidget>

namespace tandle {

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
