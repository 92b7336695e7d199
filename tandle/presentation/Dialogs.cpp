#include "tandle/presentation/Dialogs.h"

#include "tandle/platform/ControlText.h"
#include "tandle/platform/KeyGlyphs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace tandle {

namespace {
const QString cancelTitle = QStringLiteral("Cancel");
} // namespace

bool MessageBoxDialogs::isModalUp() const {
    return running_ > 0 || QApplication::activeModalWidget() != nullptr;
}

AlertAnswer MessageBoxDialogs::run(const Alert& alert) {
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
        added->setAutoDefault(false);
        if (button.isDefault || (!anyDefault && i == 0))
            box.setDefaultButton(added);
        // Escape, and closing the alert's window, answer "Cancel". Without an escape button
        // the box ignores both.
        if (button.title == cancelTitle)
            box.setEscapeButton(added);
        buttons.push_back(added);
    }
    QCheckBox* check = nullptr;
    if (alert.suppressionTitle) {
        check = new QCheckBox(controlText(*alert.suppressionTitle), &box);
        box.setCheckBox(check);
    }
    QLineEdit* field = nullptr;
    if (alert.textField) {
        field = new QLineEdit(*alert.textField, &box);
        field->setPlaceholderText(alert.textPlaceholder);
        field->setFixedSize(220, 24);
        // Under the informative text, in the text column of the box's grid.
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
            grid->addWidget(field, grid->rowCount(), 1);
        QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
    }
    ++running_;
    box.exec();
    --running_;
    AlertAnswer answer;
    const auto it = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    if (it != buttons.end())
        answer.button = static_cast<int>(it - buttons.begin());
    answer.suppressed = check && check->isChecked();
    if (field)
        answer.text = field->text();
    return answer;
}

} // namespace tandle
