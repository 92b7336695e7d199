#include "tandle/platform/SaveFileDialog.h"

#include "tandle/platform/DialogStacking.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace tandle {

namespace {

// Qt adds the default suffix only to a name without one; this dialog adds it to a name with
// another one too, before the dialog asks about replacing the file of that name.
class OneTypeFileDialog final : public QFileDialog {
public:
    OneTypeFileDialog(QWidget* parent, QString suffix)
        : QFileDialog(parent), suffix_(std::move(suffix)) {}

    void accept() override {
        const QStringList chosen = selectedFiles();
        if (!suffix_.isEmpty() && chosen.size() == 1 && !chosen.front().isEmpty() &&
            !QFileInfo(chosen.front()).isDir()) {
            const QString named = withRequiredSuffix(chosen.front(), suffix_);
            if (named != chosen.front())
                selectFile(named);
        }
        QFileDialog::accept();
    }

private:
    QString suffix_;
};

} // namespace

QString withRequiredSuffix(const QString& path, const QString& suffix) {
    if (QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) == 0)
        return path;
    return path + QLatin1Char('.') + suffix;
}

std::optional<QString> SaveFileDialog::chooseSaveFile(const SaveFileRequest& request,
                                                      QWidget* parent) {
    OneTypeFileDialog dialog(parent, request.defaultSuffix);
    QWidget* const owner = parent ? parent : DialogStacking::currentOwner();
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(request.nameFilter);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // Never the program's working folder, which means nothing to the user.
    dialog.setDirectory(request.startFolder.value_or(QDir::homePath()));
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
