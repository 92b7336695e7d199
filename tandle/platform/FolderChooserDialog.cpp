/*
 * Builds Qt's own file dialog as a one-folder picker and runs it until the user answers.
 * chooseFolder() finds the owner window, has prepare() fill in the dialog, ties the dialog to the
 * owner, then shows, raises and runs it.
 */
#include "tandle/platform/FolderChooserDialog.h"

#include "tandle/platform/DialogStacking.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

namespace tandle {

void FolderChooserDialog::prepare(QFileDialog& dialog, const FolderChooserRequest& request) {
    // Comes first: without Qt's own widgets, layout() below gives no grid to put the message in.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, request.prompt);
    dialog.setWindowTitle(request.prompt);
    // Never the program's working folder, which means nothing to the user.
    dialog.setDirectory(request.startFolder.value_or(QDir::homePath()));
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        auto* message = new QLabel(request.message, &dialog);
        message->setObjectName(QStringLiteral("folderChooserMessage"));
        message->setWordWrap(true);
        // Row rowCount() is one past the last: with 4 rows, 0 to 3, the label gets row 4 across
        // every column.
        grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
    }
}

std::optional<QString> FolderChooserDialog::chooseFolder(const FolderChooserRequest& request) {
    QFileDialog dialog;
    // Asked before the dialog is shown, while the keyboard is still with the window that asked.
    QWidget* const owner = DialogStacking::currentOwner();
    prepare(dialog, request);
    dialog.setWindowModality(Qt::ApplicationModal);
    DialogStacking::attach(dialog, owner);
    dialog.show();
    DialogStacking::bringForward(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty())
        return std::nullopt;
    return chosen.front();
}

} // namespace tandle
