/*
 * Drives the save chooser from inside its own modal loop and compares the path it returns with the
 * folder and name expected. chooseSaveFile() does not return until the dialog is answered, so a
 * test first queues a zero-delay timer; it fires once the dialog runs its event loop, and
 * typeAndSave() then plays the user. The suffix rule is also checked without a dialog, by calling
 * withRequiredSuffix() on plain paths.
 */
#include "tandle/platform/SaveFileDialog.h"
#include "support/QtTestRegistry.h"
#include "support/TempDir.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace tandle;
using tandle::test::TempDir;

namespace {

// Types `name` into the open chooser's name field and presses its Save button, as a user would.
void typeAndSave(const QString& name) {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    // The lookups go by the object names inside Qt's own file dialog, so the chooser has to show
    // that dialog; a native one would have no such children.
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(field);
    field->setText(name);
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QVERIFY(buttons);
    QPushButton* save = buttons->button(QDialogButtonBox::Save);
    QVERIFY(save && save->isEnabled());
    save->click();
}

} // namespace

// The chooser for one file type: the name the user types always ends in that type's suffix.
class SaveFileDialogTest : public QObject {
    Q_OBJECT

private slots:
    void theRequiredSuffix_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << "/tmp/shot"
                              << "/tmp/shot.png";
        QTest::newRow("already") << "/tmp/shot.png"
                                 << "/tmp/shot.png";
        // Case is ignored when looking for the suffix and the user's spelling is kept: shot.PNG
        // does not become shot.PNG.png.
        QTest::newRow("other case") << "/tmp/shot.PNG"
                                    << "/tmp/shot.PNG";
        QTest::newRow("another type") << "/tmp/shot.jpg"
                                      << "/tmp/shot.jpg.png";
        // Only the ending counts: the dot in v1.2 starts no suffix, and .jpeg stays with .png put
        // after it.
        QTest::newRow("dots in the name") << "/tmp/v1.2 снимок.jpeg"
                                          << "/tmp/v1.2 снимок.jpeg.png";
    }
    void theRequiredSuffix() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(withRequiredSuffix(path, QStringLiteral("png")), expected);
    }

    // The suffix is added before the chooser decides anything: the returned path is the one
    // the file will have.
    void aTypedNameWithAnotherSuffixGetsThePngSuffix_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::newRow("another type") << "shot.jpg"
                                      << "shot.jpg.png";
        QTest::newRow("no suffix") << "shot"
                                   << "shot.png";
        QTest::newRow("png") << "shot.png"
                             << "shot.png";
    }
    void aTypedNameWithAnotherSuffixGetsThePngSuffix() {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        TempDir dir;
        const QString folder = QString::fromStdString(dir.path().string());
        SaveFileRequest request;
        // The folder comes in with the suggested name here and startFolder stays unset; a name
        // typed without a folder must then land in that same folder.
        request.suggestedName = folder + QStringLiteral("/Screenshot_1.png");
        request.nameFilter = QStringLiteral("PNG image (*.png)");
        request.defaultSuffix = QStringLiteral("png");
        QTimer::singleShot(0, [typed] { typeAndSave(typed); });
        SaveFileDialog chooser;
        const std::optional<QString> chosen = chooser.chooseSaveFile(request, nullptr);
        // An empty optional fails here as well as a wrong path: typing shot.jpg must give
        // shot.jpg.png inside the temporary folder.
        QCOMPARE(chosen, std::optional(folder + QLatin1Char('/') + saved));
    }

    // The chooser opens at the folder asked for, else at home: never in the program's working
    // folder, where a name typed alone would otherwise be saved.
    void aNameTypedAloneIsSavedInTheStartFolderElseAtHome_data() {
        QTest::addColumn<bool>("startFolderGiven");
        QTest::newRow("start folder") << true;
        QTest::newRow("none") << false;
    }
    void aNameTypedAloneIsSavedInTheStartFolderElseAtHome() {
        QFETCH(bool, startFolderGiven);
        test::TempHome home;
        TempDir pictures;
        const QString start = QString::fromStdString(pictures.path().string());
        SaveFileRequest request;
        // A bare name this time, so the folder can come only from startFolder or from the fallback
        // to home.
        request.suggestedName = QStringLiteral("Screenshot_1.png");
        request.nameFilter = QStringLiteral("PNG image (*.png)");
        request.defaultSuffix = QStringLiteral("png");
        if (startFolderGiven)
            request.startFolder = start;
        QTimer::singleShot(0, [] { typeAndSave(QStringLiteral("shot")); });
        SaveFileDialog chooser;
        const std::optional<QString> chosen = chooser.chooseSaveFile(request, nullptr);
        // With a start folder the file is shot.png inside pictures; without one it is shot.png
        // inside the temporary home.
        const QString folder =
            startFolderGiven ? start : QString::fromStdString(home.home().string());
        QCOMPARE(chosen, std::optional(folder + QStringLiteral("/shot.png")));
    }
};

TANDLE_QTEST_MAIN(SaveFileDialogTest);
#include "SaveFileDialogTest.moc"
