#pragma once

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace tandle {

// A modal alert described as data, so a test can answer it without a window.
struct AlertButton {
    QString title;
    bool destructive = false;
    // Chosen by Return; by default the first button is.
    bool isDefault = false;
};

struct Alert {
    enum class Style { informational, warning, critical };
    Style style = Style::informational;
    QString message;
    QString informativeText;
    std::vector<AlertButton> buttons;
    // A suppression check box ("Do not show this again") when given.
    std::optional<QString> suppressionTitle;
    // A text field under the texts, holding this text and focused first, when given.
    std::optional<QString> textField;
    QString textPlaceholder;
};

struct AlertAnswer {
    AlertAnswer() = default;
    AlertAnswer(int chosen, bool suppress = false, QString typed = {})
        : button(chosen), suppressed(suppress), text(std::move(typed)) {}

    // Index into the alert's buttons; -1 when it was closed without one.
    int button = -1;
    bool suppressed = false;
    // The text field's text when the alert had one.
    QString text;
};

// Runs modal alerts. The application uses message boxes; tests script the answers. A button
// titled "Cancel" is the one Escape and closing the window choose.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual AlertAnswer run(const Alert& alert) = 0;
    // Whether a modal window is up right now.
    virtual bool isModalUp() const = 0;
};

// The real alerts: a QMessageBox with a check box, or a prompt when the alert asks for text;
// each a dialog of `parent`, or of the window that holds the keyboard when it opens.
class MessageBoxDialogs final : public Dialogs {
public:
    explicit MessageBoxDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    AlertAnswer run(const Alert& alert) override;
    // Any modal window of the application counts, not only our own alerts.
    bool isModalUp() const override;

private:
    QWidget* parent_;
    int running_ = 0;
};

} // namespace tandle
