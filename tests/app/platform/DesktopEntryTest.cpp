/*
 * Writes small desktop entry files into a temporary folder and checks what is read back from them:
 * a single entry's fields, the lookup of entries by id, window class or MIME type, and the command
 * an entry launches. Tests of one entry call DesktopEntry directly on a file or on a filled-in
 * value. Lookup tests build a DesktopEntries over data folders whose order decides which file
 * wins. Where nothing fits, the result is expected to be empty.
 */
#include "tandle/platform/DesktopEntry.h"
#include "support/QtTestRegistry.h"

#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace tandle;

namespace {

// Creates the folders first, since QFile makes none: section drops the last part, so
// "r/user/applications/a.desktop" gives "r/user/applications". An existing file is truncated,
// which lets data rows write the same path again. A failed open isn't reported here; the caller's
// checks would then fail. The file is closed on return, so its text can be read straight away.
QString writeFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(path.section('/', 0, -2));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
    return path;
}

// The action group at the end repeats the keys of the main group with wrong values, so a reader
// that runs on past the first group is caught. The \s in the plain name is the format's escape for
// a space.
const QByteArray localised = "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Text\\sEditor\n"
                             "Name[de]=Texteditor\n"
                             "Name[de_AT]=Texteditor (AT)\n"
                             "Name[sr@latin]=Uređivač\n"
                             "Name[he]=עורך טקסט\n"
                             "Name[ja]=テキストエディター\n"
                             "StartupWMClass=TextEd\n"
                             "Icon=accessories-text-editor\n"
                             "Exec=ted --new-window %U\n"
                             "Terminal=true\n"
                             "\n"
                             "[Desktop Action new-window]\n"
                             "Name=New Window\n"
                             "StartupWMClass=Wrong\n"
                             "Icon=wrong\n"
                             "Exec=wrong\n"
                             "Terminal=false\n";

// Two data folders (the user's shadowing the system's) and a config folder under `root`.
DesktopEntries applications(const QString& root) {
    // Same file name as the system's entry below, but another name and command, so a test can tell
    // which of the two was found.
    writeFile(root + "/user/applications/org.example.Editor.desktop",
              "[Desktop Entry]\nType=Application\nName=Editor\nIcon=accessories-text-editor\n"
              "Exec=editor --new-window %U\n");
    writeFile(root + "/system/applications/org.example.Editor.desktop",
              "[Desktop Entry]\nType=Application\nName=System Editor\nExec=old-editor\n");
    // The subfolder becomes part of the id: kde/kate.desktop is looked up as "kde-kate".
    writeFile(root + "/system/applications/kde/kate.desktop",
              "[Desktop Entry]\nType=Application\nName=Kate\nExec=kate -b %U\n");
    // The declared window class differs from the id "code", so a match on "code-oss" can only come
    // through StartupWMClass.
    writeFile(root + "/system/applications/code.desktop",
              "[Desktop Entry]\nType=Application\nName=Code\nExec=code\nStartupWMClass=Code-OSS\n");
    writeFile(root + "/system/applications/gone.desktop",
              "[Desktop Entry]\nType=Application\nName=Gone\nExec=gone\nHidden=true\n");
    writeFile(root + QString::fromUtf8("/system/applications/Мой Редактор.desktop"),
              "[Desktop Entry]\n# a comment\nType=Application\nName=Мой редактор\n"
              "Exec=\"/opt/my editor/run\" --title=%c\n");
    // The folder order is the precedence, the user's first. The config folder is only named here;
    // a test that needs a mimeapps.list writes it afterwards.
    return DesktopEntries({root + "/user", root + "/system"}, "C", {root + "/config"});
}

} // namespace

class DesktopEntryTest : public QObject {
    Q_OBJECT
    test::TempDir dir_;

    // The temporary folder belongs to the test object and is shared by its tests. Each test
    // therefore starts from a subfolder of its own, such as "l" or "find"; a reused one would let
    // the files of one test turn up in another's lookup.
    QString path(const QString& relative) const {
        return QString::fromStdString(dir_.path().string()) + '/' + relative;
    }

private slots:
    void nameFollowsTheUsersLanguage_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("name");
        // The most specific translation wins: Name[de_AT] is taken although Name[de] would fit
        // too.
        QTest::newRow("language and country") << "de_AT"
                                              << "Texteditor (AT)";
        // The encoding after the dot plays no part, and with no Name[de_CH] in the file the
        // language alone decides: Name[de].
        QTest::newRow("country falls back to language") << "de_CH.UTF-8"
                                                        << "Texteditor";
        // The country is dropped but the modifier is kept: sr_RS@latin has no key of its own and
        // ends at Name[sr@latin].
        QTest::newRow("modifier") << "sr_RS@latin" << QString::fromUtf8("Uređivač");
        QTest::newRow("right to left") << "he_IL" << QString::fromUtf8("עורך טקסט");
        QTest::newRow("japanese") << "ja_JP.UTF-8" << QString::fromUtf8("テキストエディター");
        // No Finnish name exists, so the plain Name is used, with its \s turned into a space.
        QTest::newRow("untranslated language, escapes undone") << "fi_FI"
                                                               << "Text Editor";
        QTest::newRow("C locale") << "C"
                                  << "Text Editor";
    }

    void nameFollowsTheUsersLanguage() {
        QFETCH(QString, locale);
        QFETCH(QString, name);
        const QString file = writeFile(path("l/applications/ed.desktop"), localised);
        const auto entry = DesktopEntry::read(file, "ed", locale);
        QVERIFY(entry);
        QCOMPARE(entry->name, name);
        QCOMPARE(entry->startupWMClass, QString("TextEd")); // not the action's
    }

    void launchFieldsComeFromTheMainGroup() {
        const QString file = writeFile(path("f/applications/ted.desktop"), localised);
        const auto entry = DesktopEntry::read(file, "ted", "C");
        QVERIFY(entry);
        QCOMPARE(entry->icon, QString("accessories-text-editor"));
        QCOMPARE(entry->exec, QString("ted --new-window %U"));
        // The action group says Terminal=false further down, so true shows that the main group's
        // value was kept.
        QVERIFY(entry->terminal);
        QCOMPARE(entry->path, file);
        const QString plain = writeFile(path("f/applications/plain.desktop"),
                                        "[Desktop Entry]\nType=Application\nName=Plain\n");
        // A missing Terminal key means no terminal.
        QVERIFY(!DesktopEntry::read(plain, "plain", "C")->terminal);
    }

    void filesThatNameNoApplicationAreSkipped_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("hidden") << QByteArray("[Desktop Entry]\nType=Application\nName=A\n"
                                              "Hidden=true\n");
        QTest::newRow("a link") << QByteArray("[Desktop Entry]\nType=Link\nName=A\n");
        QTest::newRow("no name") << QByteArray("[Desktop Entry]\nType=Application\n");
        QTest::newRow("empty file") << QByteArray();
        // The keys are complete but stand in another group, where they don't count.
        QTest::newRow("name outside the main group")
            << QByteArray("[Other]\nType=Application\nName=A\n");
    }

    void filesThatNameNoApplicationAreSkipped() {
        QFETCH(QByteArray, text);
        const QString file = writeFile(path("s/applications/a.desktop"), text);
        QVERIFY(!DesktopEntry::read(file, "a", "C"));
        // A file that can't be found gives an empty result, just like one that names no
        // application.
        QVERIFY(!DesktopEntry::read(path("s/applications/missing.desktop"), "m", "C"));
    }

    void lookupHonoursFolderPrecedenceAndSubfolderIds() {
        const QString user = path("p/user"), system = path("p/system");
        writeFile(system + "/applications/org.example.Mail.desktop",
                  "[Desktop Entry]\nType=Application\nName=Mail\n");
        writeFile(user + "/applications/org.example.Mail.desktop",
                  "[Desktop Entry]\nType=Application\nName=My Mail\n");
        writeFile(system + "/applications/gone.desktop",
                  "[Desktop Entry]\nType=Application\nName=Gone\n");
        // A hidden entry in the user's folder removes the application altogether: the lookup must
        // stop there and not fall through to the system's visible file of the same id.
        writeFile(user + "/applications/gone.desktop",
                  "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n");
        writeFile(system + "/applications/vendor/tool.desktop",
                  "[Desktop Entry]\nType=Application\nName=Tool\n");
        const DesktopEntries entries({user, system}, "C");
        QCOMPARE(entries.byId("org.example.Mail")->name, QString("My Mail"));
        // The id is accepted with or without the .desktop suffix.
        QCOMPARE(entries.byId("org.example.Mail.desktop")->name, QString("My Mail"));
        QVERIFY(!entries.byId("gone"));
        QCOMPARE(entries.byId("vendor-tool")->name, QString("Tool"));
        QVERIFY(!entries.byId("nothing"));
        QVERIFY(!entries.byId(""));
        QVERIFY(!entries.byId("../system/applications/gone"));
    }

    void windowClassFindsItsEntry_data() {
        QTest::addColumn<QString>("instance");
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("id");
        QTest::newRow("by StartupWMClass") << "main"
                                           << "Painter-bin"
                                           << "org.example.Painter";
        QTest::newRow("by StartupWMClass, ignoring case") << "main"
                                                          << "PAINTER-bin"
                                                          << "org.example.Painter";
        QTest::newRow("by id, ignoring case") << "navigator"
                                              << "Browser"
                                              << "browser";
        // No entry fits the class "Whatever", so the instance name is tried and matches the id
        // "browser".
        QTest::newRow("by instance") << "browser"
                                     << "Whatever"
                                     << "browser";
        // Neither "calc" nor the whole id fits; "Calculator" equals what follows the last dot of
        // org.example.Calculator.
        QTest::newRow("by last part of reverse-domain id") << "calc"
                                                           << "Calculator"
                                                           << "org.example.Calculator";
        QTest::newRow("no entry") << "xterm"
                                  << "XTerm"
                                  << "";
        // Two of the entries declare no StartupWMClass; an empty class must not count as equal to
        // a missing one.
        QTest::newRow("no class at all") << ""
                                         << ""
                                         << "";
    }

    void windowClassFindsItsEntry() {
        QFETCH(QString, instance);
        QFETCH(QString, cls);
        QFETCH(QString, id);
        const QString data = path("w");
        writeFile(data + "/applications/org.example.Painter.desktop",
                  "[Desktop Entry]\nType=Application\nName=Painter\nStartupWMClass=Painter-bin\n");
        writeFile(data + "/applications/browser.desktop",
                  "[Desktop Entry]\nType=Application\nName=Browser\n");
        writeFile(data + "/applications/org.example.Calculator.desktop",
                  "[Desktop Entry]\nType=Application\nName=Calculator\n");
        // The DesktopEntries is a temporary that is gone after this statement, so the result must
        // not point into it.
        const auto entry = DesktopEntries({data}, "C").forWindowClass(instance, cls);
        // No entry becomes a null QString, which compares equal to the empty id of the rows that
        // expect nothing.
        QCOMPARE(entry ? entry->id : QString(), id);
    }

    void applicationIdFindsItsEntry_data() {
        QTest::addColumn<QString>("applicationId");
        QTest::addColumn<QString>("name"); // empty: none found
        QTest::newRow("by id, the user's entry first") << "org.example.Editor"
                                                       << "Editor";
        QTest::newRow("by id ignoring case") << "ORG.EXAMPLE.EDITOR"
                                             << "Editor";
        QTest::newRow("entry in a subfolder") << "kde-kate"
                                              << "Kate";
        // The file's id is "code" and its class "Code-OSS", so this row needs the class
        // comparison, and it has to ignore case.
        QTest::newRow("by the window class it declares") << "code-oss"
                                                         << "Code";
        QTest::newRow("non-Latin id")
            << QString::fromUtf8("Мой Редактор") << QString::fromUtf8("Мой редактор");
        QTest::newRow("hidden entry counts as removed") << "gone"
                                                        << "";
        QTest::newRow("unknown") << "org.example.Nothing"
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("no escaping the folder") << "../system/applications/code"
                                                << "";
    }

    void applicationIdFindsItsEntry() {
        QFETCH(QString, applicationId);
        QFETCH(QString, name);
        // Each row writes the same files again and looks them up through a new DesktopEntries, so
        // no row depends on one before it.
        const auto entry = applications(path("find")).find(applicationId);
        QCOMPARE(entry ? entry->name : QString(), name);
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
        // A pair of quotes with nothing between them is still an argument, unlike the extra spaces
        // in the next row, which add none.
        QTest::newRow("empty quoted argument") << "app \"\"" << QStringList{"app", ""} << true;
        QTest::newRow("extra spaces") << "  app   -a  " << QStringList{"app", "-a"} << true;
        // An open quote makes the whole line invalid; the part before it, "app", isn't returned on
        // its own.
        QTest::newRow("unterminated quote") << "app \"open" << QStringList{} << false;
    }

    void splitsExecLines() {
        QFETCH(QString, exec);
        QFETCH(QStringList, args);
        QFETCH(bool, valid);
        const auto split = DesktopEntry::splitExec(exec);
        QCOMPARE(bool(split), valid);
        // An invalid line leaves no list to look into, so the arguments are compared only for
        // valid ones.
        if (valid)
            QCOMPARE(*split, args);
    }

    void launchCommandDropsFileCodesAndExpandsTheOthers() {
        DesktopEntry entry;
        entry.name = "Editor";
        entry.icon = "editor-icon";
        entry.path = "/usr/share/applications/editor.desktop";
        // %f and %U vanish, since no files are passed. %i grows into two arguments, "--icon" and
        // the icon's name. %c and %k are replaced inside their arguments by the name and the
        // entry's path, and %% leaves a single percent sign, so "100%%" becomes "100%".
        entry.exec = "editor %f %U %i --title=%c --from=%k 100%%";
        const auto command = entry.launchCommand();
        QVERIFY(command);
        QCOMPARE(command->program, QString("editor"));
        QCOMPARE(command->arguments,
                 (QStringList{"--icon", "editor-icon", "--title=Editor",
                              "--from=/usr/share/applications/editor.desktop", "100%"}));
        // With the file code dropped no word is left to serve as the program, so there is no
        // command.
        entry.exec = "%U";
        QVERIFY(!entry.launchCommand());
    }

    void defaultApplicationComesFromMimeappsList() {
        const QString root = path("mimeapps");
        const DesktopEntries entries = applications(root);
        // The list is written after the DesktopEntries was built, so it has to be read when the
        // default is asked for. code.desktop is only an added association and must not win. Of the
        // two defaults, missing.desktop has no entry and is passed over, which leaves
        // org.example.Editor.
        writeFile(
            root + "/config/mimeapps.list",
            "[Added Associations]\ntext/plain=code.desktop;\n"
            "[Default Applications]\ntext/plain=missing.desktop;org.example.Editor.desktop;\n");
        const auto entry = entries.defaultFor("text/plain");
        QVERIFY(entry);
        QCOMPARE(entry->id, QString("org.example.Editor"));
        // The command is the one from the user's file, "editor --new-window %U" without its file
        // code; the system's entry of the same id would give "old-editor".
        QCOMPARE(*entry->launchCommand(), (LaunchCommand{"editor", {"--new-window"}}));
    }

    void withoutAChoiceTheMimeCacheNamesAnApplication() {
        const QString root = path("mimecache");
        const DesktopEntries entries = applications(root);
        // No mimeapps.list is written under this root, so the cache beside the system's entries
        // decides. It names the subfolder entry by its id, kde-kate, not by its path.
        writeFile(root + "/system/applications/mimeinfo.cache",
                  "[MIME Cache]\ntext/plain=kde-kate.desktop;\n");
        QCOMPARE(entries.defaultFor("text/plain")->name, QString("Kate"));
        // Neither a list nor the cache mentions this type, so no application is made up for it.
        QVERIFY(!entries.defaultFor("image/png"));
    }
};

TANDLE_QTEST_GUILESS_MAIN(DesktopEntryTest);
#include "DesktopEntryTest.moc"
