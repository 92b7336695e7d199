/*
 * Checks how desktop entries are found, how their Exec lines turn into a program with arguments,
 * and how a default application is chosen. The fixture writes entries into a user and a system
 * data folder and gives both, with a config folder, to WorkspaceApplications, which the tests then
 * query by id or by MIME type. DesktopWorkspace is built on the same lookup and also searches
 * PATH, so its tests swap that variable for the length of the call. Splitting and expanding Exec
 * lines is tested without files.
 */
#include "tandle/platform/DesktopWorkspace.h"
#include "tandle/platform/WorkspaceApplication.h"

#include "tests/app/caches/TestFiles.h"
#include "tests/support/TempDir.h"

#include <QtTest>

#include <fstream>

using namespace tandle;
using test::pathOf;

namespace {

// Two data folders (the user's shadowing the system's) and a config folder.
struct Fixture {
    test::TempDir dir;
    // Built before the constructor body writes the entries, and some tests add further files
    // later, so the folders must not be read once and for all at this point.
    WorkspaceApplications apps{{pathOf(dir / "user"), pathOf(dir / "system")},
                               {pathOf(dir / "config")}};
    Fixture() {
        // Both data folders hold an entry with this id. The differing names, Editor and System
        // Editor, tell which of them a lookup returned.
        test::writeFile(
            dir / "user/applications/org.example.Editor.desktop",
            "[Desktop Entry]\nType=Application\nName=Editor\nIcon=accessories-text-editor\n"
            "Exec=editor --new-window %U\n");
        test::writeFile(dir / "system/applications/org.example.Editor.desktop",
                        "[Desktop Entry]\nType=Application\nName=System Editor\nExec=old-editor\n");
        test::writeFile(dir / "system/applications/kde/kate.desktop",
                        "[Desktop Entry]\nType=Application\nName=Kate\nExec=kate -b %U\n");
        test::writeFile(
            dir / "system/applications/code.desktop",
            "[Desktop Entry]\nType=Application\nName=Code\nExec=code\nStartupWMClass=Code-OSS\n");
        test::writeFile(dir / "system/applications/gone.desktop",
                        "[Desktop Entry]\nType=Application\nName=Gone\nExec=gone\nHidden=true\n");
        test::writeFile(
            dir / "system/applications/vim.desktop",
            "[Desktop Entry]\nType=Application\nName=Vim\nExec=vim %F\nTerminal=true\n");
        test::writeFile(dir / "system/applications/Мой Редактор.desktop",
                        "[Desktop Entry]\n# a comment\nType=Application\nName=Мой редактор\n"
                        "Exec=\"/opt/my editor/run\" --title=%c\n");
    }
};

} // namespace

class WorkspaceApplicationsTest : public QObject {
    Q_OBJECT

private slots:
    void findsEntries_data() {
        QTest::addColumn<QString>("bundleID");
        QTest::addColumn<QString>("name"); // empty: none found
        QTest::newRow("by id, the user's entry first") << "org.example.Editor"
                                                       << "Editor";
        QTest::newRow("by id ignoring case") << "ORG.EXAMPLE.EDITOR"
                                             << "Editor";
        // The subfolder becomes part of the id, joined by a dash: kde/kate.desktop is found as
        // kde-kate.
        QTest::newRow("entry in a subfolder") << "kde-kate"
                                              << "Kate";
        // No file has this name. The entry code.desktop matches through its StartupWMClass,
        // Code-OSS, with case ignored here too.
        QTest::newRow("by the window class it declares") << "code-oss"
                                                         << "Code";
        QTest::newRow("non-Latin id") << "Мой Редактор"
                                      << "Мой редактор";
        QTest::newRow("hidden entry counts as removed") << "gone"
                                                        << "";
        QTest::newRow("unknown") << "org.example.Nothing"
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("no escaping the folder") << "../system/applications/code"
                                                << "";
    }
    void findsEntries() {
        QFETCH(QString, bundleID);
        QFETCH(QString, name);
        Fixture f;
        const auto app = f.apps.find(bundleID);
        // A lookup that finds nothing is turned into an empty name, so one column covers both
        // outcomes.
        QCOMPARE(app ? app->name : QString(), name);
    }

    void splitsExecLines_data() {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "gedit --new-window" << QStringList{"gedit", "--new-window"}
                               << true;
        QTest::newRow("quoted path with spaces")
            << "\"/opt/My App/app\" -x" << QStringList{"/opt/My App/app", "-x"} << true;
        QTest::newRow("escapes inside quotes")
            << "app \"say \\\"hi\\\" \\$HOME \\\\ \\`x\\`\""
            << QStringList{"app", "say \"hi\" $HOME \\ `x`"} << true;
        // Quotes with nothing between them still make an argument, while bare spaces, as in the
        // next row, make none.
        QTest::newRow("empty quoted argument") << "app \"\"" << QStringList{"app", ""} << true;
        QTest::newRow("extra spaces") << "  app   -a  " << QStringList{"app", "-a"} << true;
        QTest::newRow("unterminated quote") << "app \"open" << QStringList{} << false;
    }
    void splitsExecLines() {
        QFETCH(QString, exec);
        QFETCH(QStringList, args);
        QFETCH(bool, valid);
        const auto split = WorkspaceApplications::splitExec(exec);
        QCOMPARE(bool(split), valid);
        if (valid)
            QCOMPARE(*split, args);
    }

    void launchCommandDropsFileCodesAndExpandsTheOthers() {
        WorkspaceApplication app;
        app.name = QStringLiteral("Editor");
        app.icon = QStringLiteral("editor-icon");
        app.filePath = QStringLiteral("/usr/share/applications/editor.desktop");
        // %f and %U disappear together with their arguments. %i grows into two, --icon and the
        // icon name; %c and %k are replaced inside their argument by the name and the entry's
        // path; %% becomes a single percent sign.
        app.exec = QStringLiteral("editor %f %U %i --title=%c --from=%k 100%%");
        const auto command = app.launchCommand();
        QVERIFY(command);
        QCOMPARE(command->program, QStringLiteral("editor"));
        QCOMPARE(command->arguments,
                 (QStringList{"--icon", "editor-icon", "--title=Editor",
                              "--from=/usr/share/applications/editor.desktop", "100%"}));
        // With the file code dropped no word is left to serve as the program, so there is no
        // command at all.
        app.exec = QStringLiteral("%U");
        QVERIFY(!app.launchCommand());
    }

    void defaultTextEditorComesFromMimeappsList() {
        Fixture f;
        // The first default, missing.desktop, has no entry and is passed over for the next name in
        // the list. The added association with code.desktop does not win over the defaults,
        // although it comes earlier in the file.
        test::writeFile(
            f.dir / "config/mimeapps.list",
            "[Added Associations]\ntext/plain=code.desktop;\n"
            "[Default Applications]\ntext/plain=missing.desktop;org.example.Editor.desktop;\n");
        const auto app = f.apps.defaultFor(QStringLiteral("text/plain"));
        QVERIFY(app);
        QCOMPARE(app->id, QStringLiteral("org.example.Editor"));
        QCOMPARE(*app->launchCommand(), (LaunchCommand{"editor", {"--new-window"}}));
    }

    void withoutAChoiceTheMimeCacheNamesAnEditor() {
        Fixture f;
        // The fixture writes no mimeapps.list, so the answer has to come from this cache. It lists
        // text/plain alone, hence nothing for image/png below.
        test::writeFile(f.dir / "system/applications/mimeinfo.cache",
                        "[MIME Cache]\ntext/plain=kde-kate.desktop;\n");
        QCOMPARE(f.apps.defaultFor(QStringLiteral("text/plain"))->name, QStringLiteral("Kate"));
        QVERIFY(!f.apps.defaultFor(QStringLiteral("image/png")));
    }

    void terminalAndTerminalEditorsStartThroughXTerminalEmulator() {
        Fixture f;
        test::writeFile(f.dir / "bin/x-terminal-emulator", "#!/bin/sh\n");
        // writeFile() does not make a file executable, which a program looked up on PATH has to
        // be.
        std::filesystem::permissions(f.dir / "bin/x-terminal-emulator",
                                     std::filesystem::perms::owner_all);
        test::writeFile(f.dir / "config/mimeapps.list",
                        "[Default Applications]\ntext/plain=vim.desktop\n");
        const QByteArray previousPath = qgetenv("PATH");
        // PATH holds this one folder, so a terminal installed on the machine cannot turn up in the
        // result.
        qputenv("PATH", (f.dir / "bin").string().c_str());
        DesktopWorkspace workspace(f.apps, IconTheme({}, {}, QStringLiteral("hicolor")));
        const auto terminal = workspace.terminalApplication();
        const auto editor = workspace.textEditorApplication();
        // Put back before the comparisons, because a failed QCOMPARE returns from the test and
        // would leave the changed PATH to the tests after it.
        qputenv("PATH", previousPath);
        const QString program = pathOf(f.dir / "bin/x-terminal-emulator");
        QCOMPARE(terminal, std::optional(LaunchCommand{program, {}}));
        // The vim entry asks for a terminal, so the terminal becomes the program and the editor's
        // own command follows -e. Its %F is dropped as usual.
        QCOMPARE(editor, std::optional(LaunchCommand{program, {"-e", "vim"}}));
    }

    void noTerminalMeansNone() {
        Fixture f;
        const QByteArray previousPath = qgetenv("PATH");
        // This folder does not exist, so the search finds no program whatever the machine has
        // installed.
        qputenv("PATH", (f.dir / "nothing-here").string().c_str());
        DesktopWorkspace workspace(f.apps, IconTheme({}, {}, QStringLiteral("hicolor")));
        const bool found = workspace.terminalApplication().has_value();
        qputenv("PATH", previousPath);
        QVERIFY(!found);
    }
};

QTEST_GUILESS_MAIN(WorkspaceApplicationsTest)
#include "WorkspaceApplicationsTest.moc"
