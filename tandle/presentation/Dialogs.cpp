/*
 * Turns an alert described as data into a real modal window and blocks until it is answered. An
 * alert with a text field goes to the prompt dialog, any other to a message box built button by
 * button. Both are attached to their owner before they are shown, brought forward once shown, and
 * counted in running_ while their event loop turns.
 */
#include "tandle/presentation/Dialogs.h"

#include "tandle/platform/ControlText.h"
#include "tandle/platform/DialogStacking.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/presentation/TextPromptDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace tandle {

namespace {
// Compared with the title as the alert gives it, before controlText converts it, so the match is
// exact and case-sensitive.
const QString cancelTitle = QStringLiteral("Cancel");
} // namespace

bool MessageBoxDialogs::isModalUp() const {
    // A count and not a flag, because an alert's event loop can start another alert: when the
    // inner one closes, the outer still counts.
    return running_ > 0 || QApplication::activeModalWidget() != nullptr;
}

AlertAnswer MessageBoxDialogs::run(const Alert& alert) {
    QWidget* const owner = parent_ ? parent_ : DialogStacking::currentOwner();
    if (alert.textField) {
        TextPromptDialog prompt(alert, parent_);
        DialogStacking::attach(prompt, owner);
        ++running_;
        prompt.show();
        DialogStacking::bringForward(prompt);
        prompt.exec();
        --running_;
        return prompt.answer();
    }
    QMessageBox box(parent_);
    box.setIcon(alert.style == Alert::Style::critical  ? QMessageBox::Critical
                : alert.style == Alert::Style::warning ? QMessageBox::Warning
                                                       : QMessageBox::Information);
    box.setText(KeyGlyphs::linuxText(alert.message));
    box.setInformativeText(KeyGlyphs::linuxText(alert.informativeText));
    std::vector<QPushButton*> buttons;
    const bool anyDefault = std::any_of(alert.buttons.begin(), alert.buttons.end(),
                                        [](const AlertButton& b) { return b.isDefault; });
    for (std::size_t i = 0; i < alert.buttons.size(); ++i) {
        const AlertButton& button = alert.buttons[i];
        QPushButton* added = box.addButton(controlText(button.title),
                                           button.destructive ? QMessageBox::DestructiveRole
                                                              : QMessageBox::AcceptRole);
        // An auto-default button becomes the default when it gains focus. With that off, Return
        // stays with the default chosen below.
        added->setAutoDefault(false);
        // When no button is flagged, the first is the default. When several are, the last one
        // flagged wins.
        if (button.isDefault || (!anyDefault && i == 0))
            box.setDefaultButton(added);
        // Escape, and closing the alert's window, answer "Cancel". Without an escape button
        // the box ignores both.
        if (button.title == cancelTitle)
            box.setEscapeButton(added);
        // Kept in the alert's order, since the box may arrange its buttons differently on screen.
        // The position in this list is the index the answer reports.
        buttons.push_back(added);
    }
    QCheckBox* check = nullptr;
    if (alert.suppressionTitle) {
        check = new QCheckBox(controlText(*alert.suppressionTitle), &box);
        box.setCheckBox(check);
    }
    box.setWindowModality(Qt::ApplicationModal);
    DialogStacking::attach(box, owner);
    ++running_;
    box.show();
    DialogStacking::bringForward(box);
    box.exec();
    --running_;
    AlertAnswer answer;
    // When no button was clicked the pointer is null and matches nothing, so the answer keeps its
    // -1.
    const auto it = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    if (it != buttons.end())
        answer.button = static_cast<int>(it - buttons.begin());
    answer.suppressed = check && check->isChecked();
    return answer;
}

} // namespace tandle
