/*
 * Builds a modal prompt from an Alert and turns the way it ends into an AlertAnswer. The
 * constructor lays out the labels, the field and the buttons, and a click stores the button's
 * index in chosen_ before ending the dialog. Escape and a window close arrive through reject(),
 * which looks up the cancel button and stores its index the same way. answer() then pairs that
 * index with the field's text, so it is meant to be read after the dialog has ended.
 */
#include "tandle/presentation/TextPromptDialog.h"

#include "tandle/platform/KeyGlyphs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tandle {

namespace {

const QString cancelButtonTitle = QStringLiteral("Cancel");

QLabel* label(const QString& text, int pixelSize, bool bold, QWidget* parent) {
    auto* l = new QLabel(KeyGlyphs::linuxText(text), parent);
    QFont font = l->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    l->setFont(font);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

TextPromptDialog::TextPromptDialog(const Alert& alert, QWidget* parent) : QDialog(parent) {
    setWindowTitle(KeyGlyphs::linuxText(alert.message));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(6);
    QLabel* title = label(alert.message, 13, true, this);
    title->setObjectName(QStringLiteral("promptTitle"));
    column->addWidget(title);
    if (!alert.informativeText.isEmpty()) {
        QLabel* message = label(alert.informativeText, 12, false, this);
        message->setObjectName(QStringLiteral("promptMessage"));
        column->addWidget(message);
    }
    column->addSpacing(6);
    field_ = new QLineEdit(alert.textField.value_or(QString()), this);
    field_->setPlaceholderText(alert.textPlaceholder);
    field_->setMinimumSize(220, 24);
    column->addWidget(field_);
    column->addSpacing(10);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    const bool anyDefault = std::any_of(alert.buttons.begin(), alert.buttons.end(),
                                        [](const AlertButton& b) { return b.isDefault; });
    // Sized up front because the passes below create buttons out of order, while each must land at
    // its alert index.
    buttons_.resize(alert.buttons.size());
    // The default button sits last, where the eye ends; the others keep their order before it.
    for (std::size_t pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < alert.buttons.size(); ++i) {
            // With no button marked default, the first one takes the role: for Save, Cancel the
            // row reads Cancel, Save, but buttons_ stays Save, Cancel.
            const bool isDefault = alert.buttons[i].isDefault || (!anyDefault && i == 0);
            if (isDefault != (pass == 1))
                continue;
            auto* button = new QPushButton(alert.buttons[i].title, this);
            // Push buttons in a QDialog are auto-default otherwise, and one with focus would take
            // over Enter from the default button.
            button->setAutoDefault(false);
            button->setDefault(isDefault);
            connect(button, &QPushButton::clicked, this, [this, i] {
                chosen_ = int(i);
                // The result code depends on the alert's order, not on which button is default;
                // chosen_ tells the other buttons apart.
                done(int(i) == 0 ? Accepted : Rejected);
            });
            row->addWidget(button);
            buttons_[i] = button;
        }
    }
    column->addLayout(row);
    // Measured once the layout is complete; the window is at least 300 pixels wide and can't be
    // resized.
    setFixedSize(std::max(sizeHint().width(), 300), sizeHint().height());
    field_->setFocus(Qt::OtherFocusReason);
}

void TextPromptDialog::reject() {
    const auto cancel = std::find_if(buttons_.begin(), buttons_.end(), [](QPushButton* b) {
        return b && b->text() == cancelButtonTitle;
    });
    // Without a "Cancel" button, Escape and the window's close do nothing, as in an alert.
    if (cancel == buttons_.end())
        return;
    // The position in buttons_ is the alert's index, so Escape gives the same answer as a click on
    // that button.
    chosen_ = int(cancel - buttons_.begin());
    QDialog::reject();
}

AlertAnswer TextPromptDialog::answer() const {
    return AlertAnswer(chosen_, false, field_->text());
}

} // namespace tandle
