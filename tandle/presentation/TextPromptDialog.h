#pragma once

#include "tandle/presentation/Dialogs.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace tandle {

// An alert that asks for a line of text, laid out top to bottom: its title, its message, the
// field (focused), then the buttons, the default one last. No icon: it asks, it does not warn.
// Escape and closing the window answer its "Cancel" button.
class TextPromptDialog final : public QDialog {
public:
    explicit TextPromptDialog(const Alert& alert, QWidget* parent = nullptr);

    QLineEdit& field() const { return *field_; }
    // The buttons in the alert's order.
    const std::vector<QPushButton*>& buttons() const { return buttons_; }
    // The answer once the dialog has ended.
    AlertAnswer answer() const;

protected:
    void reject() override;

private:
    QLineEdit* field_ = nullptr;
    std::vector<QPushButton*> buttons_;
    int chosen_ = -1;
};

} // namespace tandle
