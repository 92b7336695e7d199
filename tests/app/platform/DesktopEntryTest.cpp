#include "tandle/platform/DesktopEntry.h"

#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace tandle;

namespace {

QString writeFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(path.section('/', 0, -2));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
    return path;
}

const QByteArray localised = "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Text\\sEditor\n"
                             "Name[de]=Texteditor\n"
                             "Name[de_AT]=Texteditor (AT)\n"
                             "Name[sr@latin]=Uređivač\n"
                             "Name[he]=עורך טקסט\n"
                             "Name[ja]=テキストエディター\n"
                             "StartupWMClass=TextEd\n"
                             "\n"
                             "[Desktop Action new-window]\n"
                             "Name=New Window\n"
                             "StartupWMClass=Wrong\n";

} // namespace

class DesktopEntryTest : public QObject {
    Q_OBJECT
    test::TempDir dir_;

    QString path(const QString& relative) const {
        return QString::fromStdString(dir_.path().string()) + '/' + relative;
    }

private slots:
    void nameFollowsTheUsersLanguage_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("name");
        QTest::newRow("language and country") << "de_AT"
                                              << "Texteditor (AT)";
        QTest::newRow("country falls back to language") << "de_CH.UTF-8"
                                                        << "Texteditor";
        QTest::newRow("modifier") << "sr_RS@latin" << QString::fromUtf8("Uređivač");
        QTest::newRow("right to left") << "he_IL" << QString::fromUtf8("עורך טקסט");
        QTest::newRow("japanese") << "ja_JP.UTF-8" << QString::fromUtf8("テキストエディター");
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

    void filesThatNameNoApplicationAreSkipped_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("hidden") << QByteArray("[Desktop Entry]\nType=Application\nName=A\n"
                                              "Hidden=true\n");
        QTest::newRow("a link") << QByteArray("[Desktop Entry]\nType=Link\nName=A\n");
        QTest::newRow("no name") << QByteArray("[Desktop Entry]\nType=Application\n");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("name outside the main group")
            << QByteArray("[Other]\nType=Application\nName=A\n");
    }

    void filesThatNameNoApplicationAreSkipped() {
        QFETCH(QByteArray, text);
        const QString file = writeFile(path("s/applications/a.desktop"), text);
        QVERIFY(!DesktopEntry::read(file, "a", "C"));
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
        writeFile(user + "/applications/gone.desktop",
                  "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n");
        writeFile(system + "/applications/vendor/tool.desktop",
                  "[Desktop Entry]\nType=Application\nName=Tool\n");
        const DesktopEntries entries({user, system}, "C");
        QCOMPARE(entries.byId("org.example.Mail")->name, QString("My Mail"));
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
        QTest::newRow("by id, ignoring case") << "navigator"
                                              << "Browser"
                                              << "browser";
        QTest::newRow("by instance") << "browser"
                                     << "Whatever"
                                     << "browser";
        QTest::newRow("by last part of reverse-domain id") << "calc"
                                                           << "Calculator"
                                                           << "org.example.Calculator";
        QTest::newRow("no entry") << "xterm"
                                  << "XTerm"
                                  << "";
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
        const auto entry = DesktopEntries({data}, "C").forWindowClass(instance, cls);
        QCOMPARE(entry ? entry->id : QString(), id);
    }
};

QTEST_GUILESS_MAIN(DesktopEntryTest)
#include "DesktopEntryTest.moc"
