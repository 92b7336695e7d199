/*
 * Checks what the workspace hands to the desktop when it opens a URL, reveals a file or looks for
 * a terminal. URL handlers set through QDesktopServices send file, http and https URLs to a
 * recording object, whose list the tests compare with the expected one. Recorder and workspace are
 * shared by the whole run, so the list is emptied before each test. The terminal tests compare
 * start commands instead and point PATH at a temporary folder.
 */
#include "tandle/platform/DesktopWorkspace.h"
#include "support/QtTestRegistry.h"

#include "tests/app/caches/TestFiles.h"
#include "tests/support/TempDir.h"

#include <QDesktopServices>
#include <QtTest>

using namespace tandle;
using test::pathOf;

// Receives what the workspace hands to the desktop's default handlers, so nothing is launched.
class OpenedURLs : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

class DesktopWorkspaceTest : public QObject {
    Q_OBJECT

    OpenedURLs opened_;
    DesktopWorkspace workspace_{DesktopEntries({}, "C"), IconTheme({}, {}, "hicolor")};

private slots:
    void initTestCase() {
        // No file manager answers on this bus, so revealing falls back to opening folders.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        // QDesktopServices calls the handler by its name, so "open" must stay a slot that takes
        // one QUrl.
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::setUrlHandler(scheme, &opened_, "open");
    }
    void cleanupTestCase() {
        // The handlers are global to the process and point at opened_, so they must go before this
        // object does.
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::unsetUrlHandler(scheme);
    }
    void init() { opened_.urls.clear(); }

    void openURLGoesToTheDefaultHandler() {
        workspace_.openURL(QUrl("https://example.com/a?q=1"));
        QCOMPARE(opened_.urls, QList<QUrl>{QUrl("https://example.com/a?q=1")});
    }

    void withoutAFileManagerTheFolderOpensNeverTheFile() {
        test::TempDir dir;
        QVERIFY(
            test::writeFile(dir / "Документы/run-me.desktop", "[Desktop Entry]\nExec=rm -rf ~\n"));
        const QString folder = pathOf(dir / "Документы");
        workspace_.selectFile(folder + "/run-me.desktop", QString());
        // The comparison is retried while events run, as the fallback may come after selectFile
        // returns. The whole list is compared, so the .desktop file in place of its folder, or
        // beside it, does not match.
        QTRY_COMPARE(opened_.urls, QList<QUrl>{QUrl::fromLocalFile(folder)});
    }

    void withARootFolderThatFolderOpens() {
        test::TempDir dir;
        const QString folder = pathOf(dir.path());
        // deleted.txt is never written: the folder has to open although the file in it is gone.
        workspace_.selectFile(folder + "/deleted.txt", folder);
        QTRY_COMPARE(opened_.urls, QList<QUrl>{QUrl::fromLocalFile(folder)});
    }

    void folderThatIsNotThereOpensNothing() {
        workspace_.selectFile("/nonexistent/folder/file.txt", QString());
        QVERIFY(opened_.urls.isEmpty());
    }

    void terminalAndTerminalEditorsStartThroughXTerminalEmulator() {
        test::TempDir dir;
        test::writeFile(
            dir / "data/applications/vim.desktop",
            "[Desktop Entry]\nType=Application\nName=Vim\nExec=vim %F\nTerminal=true\n");
        test::writeFile(dir / "config/mimeapps.list",
                        "[Default Applications]\ntext/plain=vim.desktop\n");
        test::writeFile(dir / "bin/x-terminal-emulator", "#!/bin/sh\n");
        std::filesystem::permissions(dir / "bin/x-terminal-emulator",
                                     std::filesystem::perms::owner_all);
        const QByteArray previousPath = qgetenv("PATH");
        // With the temporary bin folder alone on PATH, a terminal installed on the machine cannot
        // be found in its place.
        qputenv("PATH", (dir / "bin").string().c_str());
        DesktopWorkspace workspace(
            DesktopEntries({pathOf(dir / "data")}, "C", {pathOf(dir / "config")}),
            IconTheme({}, {}, "hicolor"));
        const auto terminal = workspace.terminalApplication();
        const auto editor = workspace.textEditorApplication();
        // Put back before the comparisons, because a failing QCOMPARE returns at once and would
        // leave PATH changed for the tests that follow.
        qputenv("PATH", previousPath);
        const QString program = pathOf(dir / "bin/x-terminal-emulator");
        QCOMPARE(terminal, std::optional(LaunchCommand{program, {}}));
        // Terminal=true wraps the editor in the terminal: "vim %F" becomes the arguments "-e" and
        // "vim", with the file placeholder dropped.
        QCOMPARE(editor, std::optional(LaunchCommand{program, {"-e", "vim"}}));
    }

    void noTerminalMeansNone() {
        test::TempDir dir;
        const QByteArray previousPath = qgetenv("PATH");
        // This folder is never made, so the search has nowhere to look. The shared workspace
        // already exists by now, so PATH has to be read when the terminal is asked for.
        qputenv("PATH", (dir / "nothing-here").string().c_str());
        const bool found = workspace_.terminalApplication().has_value();
        qputenv("PATH", previousPath);
        QVERIFY(!found);
    }
};

TANDLE_QTEST_MAIN(DesktopWorkspaceTest);
#include "DesktopWorkspaceTest.moc"
