#include "tandle/platform/SaveFileDialog.h"

#include "tandle/platform/DialogStacking.h"

#include <QFileDialog>

namespace tandle {

std::optional<QString> SaveFileDialog::chooseSaveFile(const SaveFileRequest& request,
                                                      QWidget* parent) {
    QFileDialog dialog(parent);
    QWidget* const owner = parent ? parent : DialogStacking::currentOwner();
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(request.nameFilter);
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.selectFile(request.suggestedName);
    if (parent) {
        // The nearest thing to a sheet: modal to the window it belongs to.
        dialog.setWindowModality(Qt::WindowModal);
    } else {
        // Above the floating editor, even while another application is in front.
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        dialog.setWindowModality(Qt::ApplicationModal);
    }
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
