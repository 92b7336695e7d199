/*
 * Runs a file dialog in a nested event loop and turns its outcome into a path or nothing.
 */
#include "tandle/platform/ApplicationChooserDialog.h"

#include "tandle/platform/DialogStacking.h"

#include <QFileDialog>

namespace tandle {

std::optional<QString> ApplicationChooserDialog::chooseDesktopFile(const QString& title,
                                                                   const QString& startFolder) {
    QFileDialog dialog;
    QWidget* const owner = DialogStacking::currentOwner();
    // With a native dialog the window on screen would not be this widget, and the stacking calls
    // below would not act on it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(QStringLiteral("Applications (*.desktop)"));
    dialog.setWindowTitle(title);
    dialog.setDirectory(startFolder);
    dialog.setWindowModality(Qt::ApplicationModal);
    DialogStacking::attach(dialog, owner);
    dialog.show();
    DialogStacking::bringForward(dialog);
    // The dialog is already visible; exec adds the wait, and closing it in some other way than
    // accepting counts as cancelling.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty())
        return std::nullopt;
    return chosen.front();
}

} // namespace tandle
