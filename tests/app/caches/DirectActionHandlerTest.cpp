/*
 * Checks how DirectActionHandler turns an action into steps on a workspace: opening a web link,
 * leaving a command or note on the clipboard and launching an application for it, or showing a
 * path. The handler's callbacks log into the same list as the fake workspace, so one comparison
 * covers both the steps and their order. For commands and notes that order is write, sync, launch,
 * which puts the text in place before the application starts. The clipboard is the real one and is
 * shared by all the tests.
 */
#include "tandle/system/DirectActionHandler.h"
#include "support/QtTestRegistry.h"

#include "tests/app/caches/TestFiles.h"
#include "tests/support/FakeWorkspace.h"
#include "tests/support/TempDir.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

#include <fstream>

using namespace tandle;
using test::pathOf;

namespace {

// The fake workspace records launches instead of running them, so neither program has to be
// installed. The two differ, so a test can tell which was launched.
const LaunchCommand terminal{QStringLiteral("/usr/bin/x-terminal-emulator"), {}};
const LaunchCommand editor{QStringLiteral("/usr/bin/gnome-text-editor"), {"--new-window"}};

// A handler over a recording workspace whose clipboard writes go to the real clipboard; every
// step lands in `workspace.calls` so the order can be checked, and what the user is told in
// `notices`.
struct DirectActionHandlerFixture {
    // The workspace, the counter and the notices are declared before the handler because it and
    // its callbacks use them: they are built first and destroyed last. The callbacks capture this,
    // so a fixture must not be copied or moved.
    test::FakeWorkspace workspace;
    int syncs = 0;
    QStringList notices;
    DirectActionHandler handler{workspace,
                                [this](const QString& text) {
                                    QGuiApplication::clipboard()->clear();
                                    QGuiApplication::clipboard()->setText(text);
                                    workspace.calls << QStringLiteral("write");
                                },
                                [this] {
                                    ++syncs;
                                    workspace.calls << QStringLiteral("sync");
                                },
                                [this](const QString& message) { notices << message; }};
    DirectActionHandlerFixture() {
        // Both applications are set by default; a test resets one to see what the handler does
        // without it.
        workspace.terminal = terminal;
        workspace.textEditor = editor;
        // Replaces whatever an earlier test left, so a test that finds its own text on the
        // clipboard knows this handler put it there.
        QGuiApplication::clipboard()->setText(QStringLiteral("what was there before"));
    }
};

} // namespace

class DirectActionHandlerTest : public QObject {
    Q_OBJECT

private slots:
    void openURL_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("opened"); // empty: nothing is opened
        QTest::newRow("link that parses opens unchanged") << "https://example.com/a?b=c#top"
                                                          << "https://example.com/a?b=c#top";
        QTest::newRow("space in the query is percent-encoded")
            << "https://example.com/search?q=hello world"
            << "https://example.com/search?q=hello%20world";
        // Encoding works on UTF-8 bytes: п is the two bytes D0 BF and becomes %D0%BF, and the
        // space becomes %20.
        QTest::newRow("non-Latin query is percent-encoded")
            << "https://example.com/?q=привет мир"
            << "https://example.com/?q=%D0%BF%D1%80%D0%B8%D0%B2%D0%B5%D1%82%20%D0%BC%D0%B8%D1%80";
        QTest::newRow("plain http") << "http://example.org"
                                    << "http://example.org";
        // QUrl turns the scheme and the host into lower case when it parses, so the check for http
        // and https is not misled by capitals.
        QTest::newRow("upper-case scheme") << "HTTPS://EXAMPLE.COM/"
                                           << "https://example.com/";
        // From here on nothing may open. The rows cover other schemes, a web scheme without a
        // host, and text without a scheme.
        QTest::newRow("javascript is refused") << "javascript:alert(1)"
                                               << "";
        QTest::newRow("file is refused") << "file:///etc/passwd"
                                         << "";
        QTest::newRow("ftp is refused") << "ftp://example.com/file"
                                        << "";
        QTest::newRow("custom scheme is refused") << "x-terminal-emulator://run?cmd=ls"
                                                  << "";
        QTest::newRow("no host") << "https://"
                                 << "";
        QTest::newRow("no scheme") << "example.com"
                                   << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void openURL() {
        QFETCH(QString, link);
        QFETCH(QString, opened);
        DirectActionHandlerFixture f;
        f.handler.openURL(link);
        if (opened.isEmpty()) {
            // Every step is logged here, so an empty list rules out a launch or a clipboard write
            // as well as an opened link.
            QVERIFY(f.workspace.calls.isEmpty());
        } else {
            QCOMPARE(f.workspace.openedURLs.size(), 1);
            // The default form of toString would show spaces and Cyrillic letters decoded, while
            // the rows hold percent-encoded text.
            QCOMPARE(f.workspace.openedURLs.first().toString(QUrl::FullyEncoded), opened);
        }
    }

    void terminalGetsTheCommandOnTheClipboardAndNeverRunsIt() {
        DirectActionHandlerFixture f;
        // Quotes, && and the semicolon would show any escaping or splitting of the command: it
        // must reach the clipboard unchanged.
        const QString command = QStringLiteral("rm -rf ~/build && echo \"done\"; exit");
        f.handler.openTerminal(command);
        QCOMPARE(QGuiApplication::clipboard()->text(), command);
        QCOMPARE(f.syncs, 1);
        QCOMPARE(f.workspace.calls, (QStringList{"write", "sync", "launch"}));
        QCOMPARE(f.workspace.launched, QList<LaunchCommand>{terminal});
        // The command may travel by the clipboard alone. As an argument it could be run by the
        // terminal without the user pasting it.
        for (const QString& argument : f.workspace.launched.first().arguments)
            QVERIFY(!argument.contains(QStringLiteral("rm")));
        QVERIFY(f.notices.isEmpty());
    }

    void withoutATerminalTheClipboardIsStillReplaced() {
        DirectActionHandlerFixture f;
        // The text is written and synced before the lack of a terminal matters, so the user can
        // still paste it elsewhere. The list then ends without a launch and one notice says why.
        f.workspace.terminal.reset();
        f.handler.openTerminal(QStringLiteral("ls -la"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ls -la"));
        QCOMPARE(f.workspace.calls, (QStringList{"write", "sync"}));
        QCOMPARE(f.notices, QStringList{DirectActionHandler::noTerminalMessage});
    }

    void noteLeavesTheTextOnTheClipboardAndOpensTheEditor_data() {
        QTest::addColumn<QString>("text");
        // The texts are ones that careless conversion would damage: line breaks, right-to-left
        // script, and emoji. The thumb with its skin tone is two code points of two UTF-16 units
        // each, four units that must stay together.
        QTest::newRow("several lines") << "Shopping\n- milk\n- bread";
        QTest::newRow("right to left") << "שלום עולם, מה שלומך היום?";
        QTest::newRow("emoji") << "Remember 🎂 on Friday 👍🏽";
        QTest::newRow("Japanese") << "明日の会議は十時からです。";
    }
    void noteLeavesTheTextOnTheClipboardAndOpensTheEditor() {
        QFETCH(QString, text);
        DirectActionHandlerFixture f;
        f.handler.openNotes(text);
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        QCOMPARE(f.workspace.calls, (QStringList{"write", "sync", "launch"}));
        QCOMPARE(f.workspace.launched, QList<LaunchCommand>{editor});
        QVERIFY(f.notices.isEmpty());
    }

    void withoutAnEditorOnlyTheClipboardChanges() {
        DirectActionHandlerFixture f;
        f.workspace.textEditor.reset();
        f.handler.openNotes(QStringLiteral("a note"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a note"));
        QCOMPARE(f.workspace.calls, (QStringList{"write", "sync"}));
        QCOMPARE(f.notices, QStringList{DirectActionHandler::noTextEditorMessage});
    }

    // An application that is set but will not start is told of as one that is missing; the
    // text waits on the clipboard either way.
    void anApplicationThatWillNotStartIsToldOf_data() {
        QTest::addColumn<bool>("note");
        QTest::newRow("text editor") << true;
        QTest::newRow("terminal") << false;
    }
    void anApplicationThatWillNotStartIsToldOf() {
        QFETCH(bool, note);
        DirectActionHandlerFixture f;
        // The launch is still logged but reports failure, so here the notice comes from the
        // outcome of the launch and not from an unset command.
        f.workspace.launchStarts = false;
        const QString text = QStringLiteral("Привет 👋");
        if (note)
            f.handler.openNotes(text);
        else
            f.handler.openTerminal(text);
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        QCOMPARE(f.workspace.calls, (QStringList{"write", "sync", "launch"}));
        QCOMPARE(f.notices, QStringList{note ? DirectActionHandler::noTextEditorMessage
                                             : DirectActionHandler::noTerminalMessage});
    }

    void reveal_data() {
        QTest::addColumn<QString>("path");     // "HOME" stands for the home folder
        QTest::addColumn<QString>("selected"); // empty: nothing is shown
        // The second argument of selectFile: empty when the path itself exists, and the containing
        // folder when only that is left.
        QTest::addColumn<QString>("root");
        QTest::newRow("tilde path to Documents selects it") << "~/Documents"
                                                            << "HOME/Documents"
                                                            << "";
        QTest::newRow("bare tilde is the home folder") << "~"
                                                       << "HOME"
                                                       << "";
        QTest::newRow("existing file is selected") << "HOME/Documents/report.txt"
                                                   << "HOME/Documents/report.txt"
                                                   << "";
        QTest::newRow("deleted file shows its folder") << "~/Documents/deleted.txt"
                                                       << "HOME/Documents/deleted.txt"
                                                       << "HOME/Documents";
        QTest::newRow("non-Latin deleted file shows its folder") << "~/Documents/отчёт.txt"
                                                                 << "HOME/Documents/отчёт.txt"
                                                                 << "HOME/Documents";
        // The direct parent is missing too. The home folder further up does exist, but the handler
        // does not climb to it.
        QTest::newRow("path leading nowhere does nothing") << "HOME/nothing/here/a.txt"
                                                           << ""
                                                           << "";
        // A bare name has no folder part, so there is no folder to fall back to.
        QTest::newRow("bare name does nothing") << "notes-that-do-not-exist.txt"
                                                << ""
                                                << "";
        QTest::newRow("empty path does nothing") << ""
                                                 << ""
                                                 << "";
    }
    void reveal() {
        QFETCH(QString, path);
        QFETCH(QString, selected);
        QFETCH(QString, root);
        test::TempDir home;
        std::filesystem::create_directory(home / "Documents");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the handler looks for it.
        std::ofstream(home / "Documents" / "report.txt") << "x";
        // HOME belongs to the whole process. It is put back right after the call and before the
        // checks, because a failed QCOMPARE leaves the function at once and would let later tests
        // run with a deleted home folder.
        const QByteArray previousHome = qgetenv("HOME");
        qputenv("HOME", home.path().string().c_str());
        // Takes its text by value because replace changes it in place. A path such as ~/Documents
        // contains no HOME, so it reaches the handler as written and the handler has to expand it.
        const auto withHome = [&](QString s) { return s.replace("HOME", pathOf(home.path())); };
        DirectActionHandlerFixture f;
        f.handler.revealInFinder(withHome(path));
        qputenv("HOME", previousHome);
        if (selected.isEmpty()) {
            QVERIFY(f.workspace.calls.isEmpty());
        } else {
            QCOMPARE(f.workspace.selections,
                     (QList<test::FakeWorkspace::Selection>{{withHome(selected), withHome(root)}}));
            QCOMPARE(f.workspace.calls, QStringList{"select"});
        }
    }

    void tildeOfAnotherUserIsTheirHome() {
        // A name after the tilde is looked up as a user, which needs a system where root's home is
        // /root. For an unknown user the path stays as it was, tilde included.
        QCOMPARE(DirectActionHandler::expandTilde(QStringLiteral("~root/notes")),
                 QStringLiteral("/root/notes"));
        QCOMPARE(DirectActionHandler::expandTilde(QStringLiteral("~no-such-user-here/x")),
                 QStringLiteral("~no-such-user-here/x"));
    }

    void parentFolder_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("parent");
        QTest::newRow("file") << "/a/b/c.txt"
                              << "/a/b";
        // The slash at the end does not count as a component: /a/b/ loses b and gives /a, not
        // /a/b.
        QTest::newRow("trailing slash") << "/a/b/"
                                        << "/a";
        QTest::newRow("top level") << "/a"
                                   << "/";
        // The root is its own parent, so a loop that climbs with this function must stop there by
        // itself.
        QTest::newRow("root") << "/"
                              << "/";
        // Without a folder part the result is empty, not a dot for the current folder.
        QTest::newRow("bare name") << "c.txt"
                                   << "";
    }
    void parentFolder() {
        QFETCH(QString, path);
        QFETCH(QString, parent);
        QCOMPARE(DirectActionHandler::deletingLastPathComponent(path), parent);
    }

    // Sends four kinds of action through one handler, so the log shows that each reached its own
    // method: one entry for the link, three each for the command and the note, one for the path,
    // eight in all.
    void executeDispatchesEachCase() {
        test::TempDir dir;
        DirectActionHandlerFixture f;
        f.handler.execute(OpenURLAction{"https://example.com", "example.com"});
        f.handler.execute(RunTerminalAction{"make test"});
        // Has to be checked before the next action, since the note replaces the command on the
        // same clipboard.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("make test"));
        f.handler.execute(CreateNoteAction{"a note"});
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a note"));
        f.handler.execute(RevealInFinderAction{dir.path().string()});
        QCOMPARE(f.workspace.calls, (QStringList{"openURL", "write", "sync", "launch", "write",
                                                 "sync", "launch", "select"}));
        QCOMPARE(f.workspace.openedURLs, QList<QUrl>{QUrl("https://example.com")});
        QCOMPARE(f.workspace.launched, (QList<LaunchCommand>{terminal, editor}));
        QCOMPARE(f.workspace.selections.first().path, pathOf(dir.path()));
    }
};

TANDLE_QTEST_MAIN(DirectActionHandlerTest);
#include "DirectActionHandlerTest.moc"
