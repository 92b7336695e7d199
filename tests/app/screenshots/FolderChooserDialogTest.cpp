/*
 * Opens the real folder dialog and answers it from inside its own modal loop. Answer schedules a
 * callback before chooseFolder is called; once the dialog runs, the callback records what it shows
 * and then accepts or rejects it, which lets chooseFolder return. The tests then compare the
 * returned folder and the recorded values.
 */
#include "tandle/platform/FolderChooserDialog.h"
#include "support/QtTestRegistry.h"

#include "tests/support/TempDir.h"
#include "tests/support/TempHome.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <filesystem>

using namespace tandle;
namespace fs = std::filesystem;

namespace {

// Acts on the modal dialog once it runs: records what it shows, then answers.
struct Answer {
    QString buttonText;
    QString message;
    QString directory;
    // Starts at a value other than the expected Directory, so the comparison fails if nothing was
    // recorded.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;

    // Call this before chooseFolder, which blocks until the dialog is closed. The zero timer fires
    // only when an event loop runs, which is then the dialog's own. The timer keeps a pointer to
    // this object, so it has to live until then.
    void when(const std::function<void(QFileDialog&)>& act) {
        QTimer::singleShot(0, [this, act] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // The button and the label can be found only as child widgets of the dialog.
            if (auto* box = dialog->findChild<QDialogButtonBox*>())
                buttonText = box->button(QDialogButtonBox::Open)
                                 ? box->button(QDialogButtonBox::Open)->text()
                                 : QString();
            if (auto* label = dialog->findChild<QLabel*>("folderChooserMessage"))
                message = label->text();
            directory = dialog->directory().absolutePath();
            mode = dialog->fileMode();
            // Comes last because it closes the dialog; the values above describe it as it was
            // first shown.
            act(*dialog);
        });
    }
};

} // namespace

class FolderChooserDialogTest : public QObject {
    Q_OBJECT

private slots:
    void showsPromptMessageAndStartFolderAndReturnsTheChoice() {
        test::TempDir dir;
        fs::create_directories(dir / "Pictures" / "Screenshots");
        const QString start = QString::fromStdString((dir / "Pictures").string());
        const QString chosen = start + "/Screenshots";
        Answer answer;
        answer.when([&](QFileDialog& dialog) {
            dialog.selectFile(chosen);
            // accept is protected in QFileDialog but public in QDialog, hence the cast; the
            // virtual call still reaches the file dialog's version.
            static_cast<QDialog&>(dialog).accept();
        });
        FolderChooserDialog chooser;
        const auto result = chooser.chooseFolder({"Grant Access", "Pick the folder.", start});
        // A cancelled choice would turn into an empty string and fail the comparison, without
        // reading an empty optional.
        QCOMPARE(result.value_or(QString()), chosen);
        QCOMPARE(answer.buttonText, "Grant Access");
        QCOMPARE(answer.message, "Pick the folder.");
        QCOMPARE(answer.directory, start);
        QCOMPARE(answer.mode, QFileDialog::Directory);
    }

    void cancelGivesNothing() {
        Answer answer;
        answer.when([](QFileDialog& dialog) { dialog.reject(); });
        FolderChooserDialog chooser;
        QVERIFY(!chooser.chooseFolder({"Grant Access", "Pick the folder.", std::nullopt}));
    }

    // Without a start folder the chooser opens at home, not in the program's working folder.
    void opensAtHomeWithoutAStartFolder() {
        // Has to exist before the chooser opens, since the temporary home is the folder expected
        // below.
        test::TempHome home;
        Answer answer;
        answer.when([](QFileDialog& dialog) { dialog.reject(); });
        FolderChooserDialog chooser;
        QVERIFY(!chooser.chooseFolder({"Grant Access", "Pick the folder.", std::nullopt}));
        QCOMPARE(answer.directory, QString::fromStdString(home.home().string()));
        // Makes sure that home and the working folder differ in this run; if they were the same,
        // the check above would prove nothing.
        QVERIFY(answer.directory != QDir::currentPath());
    }
};

TANDLE_QTEST_MAIN(FolderChooserDialogTest);
#include "FolderChooserDialogTest.moc"
