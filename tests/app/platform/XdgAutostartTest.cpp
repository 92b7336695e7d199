/*
 * Runs the autostart entry through its life on disk: registerItem() writes the desktop file,
 * status() judges it by reading it back, and unregisterItem() removes it. DesktopEntry parses the
 * written file, so the tests see the program path as a reader of the entry would. Each test works
 * in its own temporary folder; only the standardFolder() test touches the environment, and it puts
 * the variable back at its end.
 */
#include "tandle/platform/XdgAutostart.h"
#include "support/QtTestRegistry.h"
#include "support/TempDir.h"
#include "tandle/platform/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <filesystem>
#include <fstream>

using namespace tandle;
using tandle::test::TempDir;

// Lets the status travel in a QVariant for the test data column and QFETCH.
Q_DECLARE_METATYPE(tandle::LoginItemStatus)

namespace {

// This only builds a path. Neither level is created here, so registering has to make the missing
// folders itself.
QString folderIn(const TempDir& dir) {
    return QString::fromStdString((dir / "config" / "autostart").string());
}

void writeFile(const QString& path, const char* text) {
    std::filesystem::create_directories(std::filesystem::path(path.toStdString()).parent_path());
    // Binary mode keeps the bytes as given, and the temporary stream closes the file at the end of
    // the statement, so it is complete when the test reads it.
    std::ofstream(path.toStdString(), std::ios::binary) << text;
}

} // namespace

// Launch at login as the freedesktop autostart entry, on real files in a temp folder.
class XdgAutostartTest : public QObject {
    Q_OBJECT
private slots:
    void registeringWritesTheEntryThatUnregisteringRemoves() {
        TempDir dir;
        XdgAutostart autostart(folderIn(dir), QStringLiteral("/usr/bin/tandle"));
        // No file at all means notRegistered; notFound is kept for a file that exists but names no
        // program to start.
        QCOMPARE(autostart.status(), LoginItemStatus::notRegistered);

        QVERIFY(autostart.registerItem());
        QCOMPARE(autostart.filePath(), folderIn(dir) + QStringLiteral("/tandle.desktop"));
        QCOMPARE(autostart.status(), LoginItemStatus::enabled);
        const auto entry = DesktopEntry::read(autostart.filePath(), QStringLiteral("tandle"), {});
        QVERIFY(entry);
        QCOMPARE(entry->name, QStringLiteral("Tandle"));
        QCOMPARE(entry->launchCommand()->program, QStringLiteral("/usr/bin/tandle"));
        QVERIFY(entry->launchCommand()->arguments.isEmpty());
        // Written whole: no temporary file stays behind.
        QCOMPARE(QDir(folderIn(dir)).entryList(QDir::Files), QStringList{"tandle.desktop"});

        QVERIFY(autostart.unregisterItem());
        QVERIFY(!QFile::exists(autostart.filePath()));
        QCOMPARE(autostart.status(), LoginItemStatus::notRegistered);
        // Unregistering what is not there is no failure.
        QVERIFY(autostart.unregisterItem());
    }

    void statusIsReadBackFromTheFile_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<LoginItemStatus>("status");
        const QByteArray head = "[Desktop Entry]\nType=Application\nName=Tandle\nExec=tandle\n";
        QTest::newRow("enabled") << head << LoginItemStatus::enabled;
        // The file is present and complete, yet it counts as switched off. The GNOME key below has
        // the same effect, while Hidden=false changes nothing.
        QTest::newRow("hidden by the desktop") << head + "Hidden=true\n"
                                               << LoginItemStatus::notRegistered;
        QTest::newRow("hidden false") << head + "Hidden=false\n" << LoginItemStatus::enabled;
        QTest::newRow("switched off by GNOME") << head + "X-GNOME-Autostart-enabled=false\n"
                                               << LoginItemStatus::notRegistered;
        QTest::newRow("no Exec") << QByteArray("[Desktop Entry]\nType=Application\nName=T\n")
                                 << LoginItemStatus::notFound;
        // Exec counts only in the Desktop Entry group, so one under an action does not make the
        // file startable.
        QTest::newRow("Exec in another group")
            << QByteArray("[Desktop Action x]\nExec=tandle\n") << LoginItemStatus::notFound;
        QTest::newRow("empty file") << QByteArray() << LoginItemStatus::notFound;
    }
    void statusIsReadBackFromTheFile() {
        QFETCH(QByteArray, text);
        QFETCH(LoginItemStatus, status);
        TempDir dir;
        XdgAutostart autostart(folderIn(dir), QStringLiteral("/usr/bin/tandle"));
        // The path is taken from the object under test, so the text lands exactly where status()
        // will look.
        writeFile(autostart.filePath(), text.constData());
        QCOMPARE(autostart.status(), status);
    }

    void registeringOverAHiddenEntryEnablesIt() {
        TempDir dir;
        XdgAutostart autostart(folderIn(dir), QStringLiteral("/usr/bin/tandle"));
        // The existing file must be replaced, not merely noticed: leaving it as it is would keep
        // Hidden=true and the status notRegistered.
        writeFile(autostart.filePath(),
                  "[Desktop Entry]\nType=Application\nName=Tandle\nExec=tandle\nHidden=true\n");
        QVERIFY(autostart.registerItem());
        QCOMPARE(autostart.status(), LoginItemStatus::enabled);
    }

    void theProgramPathSurvivesTheEntrysQuoting_data() {
        QTest::addColumn<QString>("program");
        QTest::newRow("plain") << QStringLiteral("/usr/bin/tandle");
        QTest::newRow("space") << QStringLiteral("/home/ann/My Apps/tandle");
        // Double quotes, dollar signs and backticks keep a special meaning inside a quoted Exec
        // argument, so each needs escaping there.
        QTest::newRow("quotes and dollar") << QStringLiteral("/opt/\"t\"/$HOME/`x`/tandle");
        // A backslash is an escape character twice over, in the entry's string values and in the
        // Exec quoting, so both layers have to be written and undone.
        QTest::newRow("backslash") << QStringLiteral("/opt/a\\b/tandle");
        // A percent sign starts a field code in Exec and has to be doubled to stand for itself.
        QTest::newRow("percent") << QStringLiteral("/opt/100%/tandle");
        QTest::newRow("semicolon and hash") << QStringLiteral("/opt/a;b#c/tandle");
        QTest::newRow("non-Latin") << QStringLiteral("/home/андрей/программы/tandle");
        QTest::newRow("right-to-left") << QStringLiteral("/home/דנה/יישומים/tandle");
        QTest::newRow("emoji") << QStringLiteral("/home/ann/🌱 apps/tandle");
    }
    void theProgramPathSurvivesTheEntrysQuoting() {
        QFETCH(QString, program);
        TempDir dir;
        XdgAutostart autostart(folderIn(dir), program);
        QVERIFY(autostart.registerItem());
        const auto entry = DesktopEntry::read(autostart.filePath(), QStringLiteral("tandle"), {});
        QVERIFY(entry);
        const auto command = entry->launchCommand();
        QVERIFY(command);
        QCOMPARE(command->program, program);
        // Catches a path split at its space: unquoted, /home/ann/My Apps/tandle would become the
        // program /home/ann/My with the argument Apps/tandle.
        QVERIFY(command->arguments.isEmpty());
    }

    void aPathWithALineBreakIsRefusedAndNothingIsWritten() {
        TempDir dir;
        // An entry is read line by line, so a break in the path would end the Exec line early and
        // turn the rest into a line of its own.
        XdgAutostart autostart(folderIn(dir), QStringLiteral("/opt/a\nb/tandle"));
        QVERIFY(!autostart.registerItem());
        // A file with a broken Exec could read as notFound; notRegistered fits a folder where
        // nothing was written.
        QCOMPARE(autostart.status(), LoginItemStatus::notRegistered);
    }

    void aFileInPlaceOfTheFolderFailsWithoutHarm() {
        TempDir dir;
        // This creates config as a folder and autostart as a plain file inside it, so the folder
        // for the entry cannot be made.
        writeFile(folderIn(dir), "not a folder");
        XdgAutostart autostart(folderIn(dir), QStringLiteral("/usr/bin/tandle"));
        QVERIFY(!autostart.registerItem());
        QCOMPARE(autostart.status(), LoginItemStatus::notRegistered);
    }

    void theStandardFolderFollowsXdgConfigHome() {
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", "/tmp/cfg-home");
        QCOMPARE(XdgAutostart::standardFolder(), QStringLiteral("/tmp/cfg-home/autostart"));
        // A relative setting is ignored, as the freedesktop base directory rules say.
        qputenv("XDG_CONFIG_HOME", "relative/cfg");
        QCOMPARE(XdgAutostart::standardFolder(), QDir::homePath() + "/.config/autostart");
        // With the variable unset the result is the same as for the relative value:
        // .config/autostart under the home folder.
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(XdgAutostart::standardFolder(), QDir::homePath() + "/.config/autostart");
        // A null value means the variable was not set before the test, and then it stays unset.
        if (!saved.isNull())
            qputenv("XDG_CONFIG_HOME", saved);
    }
};

TANDLE_QTEST_GUILESS_MAIN(XdgAutostartTest);

#include "XdgAutostartTest.moc"
