/*
 * Drives the Privacy page through its buttons, menu and exclusion list, and checks what it shows,
 * stores and asks of the shell. Each test builds its own PrivacyTabFixture, which stacks the page
 * on a settings model over fakes. The excluded applications are checked from both ends: a test
 * writes JSON text under one defaults key and reads the rows, or edits through the page and
 * compares the stored text. The fakes stay reachable through the fixture, so a test can change the
 * running applications, the trust or the folder access after the page is up.
 */
#include "tandle/settings/PrivacyTab.h"
#include "PrivacyTestServices.h"
#include "SettingsTestServices.h"
#include "support/DrawnArrow.h"
#include "support/QtTestRegistry.h"
#include "support/SettingsFixture.h"
#include "tandle/platform/DefaultsKeys.h"
#include "tandle/settings/ExcludedAppsEditor.h"
#include "tandle/settings/SettingsModel.h"
#include "tandle/settings/StatusPill.h"
#include "tandle/system/AccessibilityAccess.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace tandle;

namespace {

// The one defaults entry behind the exclusion list. Its value is a string holding JSON, so tests
// can set it and compare it as plain text.
const QString key = QString::fromLatin1(defaults::excludedAppsJSON);

// The Privacy page on its own, over settings in a temp folder, fakes for the window system's
// running applications and the chooser, and real .desktop files.
struct PrivacyTabFixture : test::SettingsFixture {
    test::SettingsTestServices services;
    test::PrivacyTestServices privacy;
    // The page holds on to the model, and the model to the services above, so the declaration
    // order matters: members are destroyed in reverse, page first, then model, then fakes.
    std::unique_ptr<SettingsModel> model;
    std::unique_ptr<PrivacyTab> tab;

    // The adjust callback runs before the services are handed to the model. It is the way to
    // change something the page needs at construction, such as the policy address; the fakes can
    // still be altered afterwards.
    explicit PrivacyTabFixture(std::function<void(PrivacyServices&)> adjust = {}) {
        services.privacy = privacy.services();
        if (adjust)
            adjust(services.privacy);
        model = std::make_unique<SettingsModel>(services.services(*defaults, executor));
        tab = std::make_unique<PrivacyTab>(*model, model->privacy());
        tab->resize(460, 900);
        // Tests ask isVisible() of buttons inside the page, and Qt answers false for a child as
        // long as its window has not been shown.
        tab->show();
    }
    ExcludedApplications& apps() { return tab->excludedApplications(); }
    QString stored() const { return defaults->string(key); }
    // "id" of each custom row, in order.
    QStringList customRows() const { return rows("customExclusion"); }
    QStringList builtInRows() const { return rows("builtInExclusion"); }
    // Finds rows by object name and reads the identifier each carries as a dynamic property.
    // Duplicates are kept, so a stored list with "a" twice yields "a" twice.
    QStringList rows(const char* name) const {
        QStringList ids;
        for (auto* row : tab->findChildren<QWidget*>(QString::fromLatin1(name)))
            ids << row->property("bundleIdentifier").toString();
        return ids;
    }
    // Returns the first widget carrying the identifier, which for duplicates is the first of their
    // rows, and null when there is none. Callers dereference the result directly, so ask only for
    // identifiers that are on the page.
    QWidget* row(const QString& id) const {
        for (auto* row : tab->findChildren<QWidget*>())
            if (row->property("bundleIdentifier").toString() == id)
                return row;
        return nullptr;
    }
    // Asks whether the divider exists, not whether it is visible: the page is expected to have no
    // such widget at all while there are no custom rows.
    bool hasDivider() const { return tab->findChild<QWidget*>("exclusionDivider") != nullptr; }
    // The menu as it is built on opening: "[section]", entries, "—" for a divider.
    QStringList menu() {
        // The menu is never opened here, so it has to be rebuilt by hand to reflect the current
        // running applications and exclusions.
        tab->editor().rebuildMenu();
        QStringList titles;
        // A section heading is also a separator action in Qt, one that has text. The text is
        // therefore what tells "[Running Applications]" from the bare divider "—".
        for (QAction* action : tab->editor().menu().actions()) {
            if (action->isSeparator())
                titles << (action->text().isEmpty() ? "—" : '[' + action->text() + ']');
            else
                titles << action->text();
        }
        return titles;
    }
    // Chooses a menu entry as a user would, on a freshly built menu. The title must match exactly,
    // including the "…" character, and the first match wins.
    void pick(const QString& title) {
        tab->editor().rebuildMenu();
        for (QAction* action : tab->editor().menu().actions())
            if (action->text() == title) {
                action->trigger();
                return;
            }
        // QFAIL returns from this helper only. The failure is recorded, but the calling test
        // carries on with its next statement.
        QFAIL(qPrintable("no menu entry " + title));
    }
};

// Builds the stored form by hand: compact, identifier before name, so {{"b", "Beta"}} gives
// [{"bundleIdentifier":"b","name":"Beta"}] and an empty list gives []. Comparisons are on the
// exact text, so spacing and key order count. Nothing is escaped; do not pass quotes or
// backslashes.
QString objects(const QList<QPair<QString, QString>>& apps) {
    QStringList parts;
    for (const auto& [id, name] : apps)
        parts << QString(R"({"bundleIdentifier":"%1","name":"%2"})").arg(id, name);
    return '[' + parts.join(',') + ']';
}

} // namespace

// The Privacy page: permission rows, guide and policy links, and the excluded applications.
class PrivacyTabTest : public QObject {
    Q_OBJECT

private slots:
    void nothingStoredShowsOnlyTheBuiltInRows() {
        PrivacyTabFixture f;
        // Set after the page was built, which works because the page's services share this fake
        // and menu() rebuilds the entries before reading them.
        f.privacy.running->applications = {{"org.kde.kate", "Kate"}};
        QCOMPARE(f.builtInRows(),
                 (QStringList{"org.gnome.seahorse.Application", "org.kde.kwalletmanager5",
                              "org.keepassxc.KeePassXC"}));
        QCOMPARE(f.tab->findChildren<QLabel*>("defaultBadge").size(), 3);
        for (auto* badge : f.tab->findChildren<QLabel*>("defaultBadge"))
            QCOMPARE(badge->text(), QString("Default"));
        QVERIFY(f.customRows().isEmpty());
        QVERIFY(!f.hasDivider());
        QCOMPARE(f.menu(), (QStringList{"[Running Applications]", "Kate", "—",
                                        QString::fromUtf8("Choose from Applications…")}));
        // Showing the page and building its menu must not write anything: the key stays absent,
        // which is different from an empty list stored as [].
        QVERIFY(!f.defaults->contains(key));
        // The list area has its full fixed height even when the three built-in rows are all it
        // holds.
        QCOMPARE(f.tab->editor().findChild<QWidget*>("excludedAppsList")->height(),
                 ExcludedAppsEditor::listHeight);
    }

    // Two picks in a row show that an addition goes to the end and keeps what was there. Since
    // both running applications are then listed, the menu has none left to offer.
    void addingFromTheMenuAppendsAndIsNoLongerOffered() {
        PrivacyTabFixture f;
        f.privacy.running->applications = {{"org.kde.kate", "Kate"},
                                           {"org.example.Notes", "Σημειώσεις"}};
        f.pick("Kate");
        QCOMPARE(f.stored(), objects({{"org.kde.kate", "Kate"}}));
        f.pick(QString::fromUtf8("Σημειώσεις"));
        QCOMPARE(f.stored(), objects({{"org.kde.kate", "Kate"},
                                      {"org.example.Notes", QString::fromUtf8("Σημειώσεις")}}));
        QCOMPARE(f.customRows(), (QStringList{"org.kde.kate", "org.example.Notes"}));
        QVERIFY(f.hasDivider());
        // No candidate left: the section goes, the divider and the chooser stay.
        QCOMPARE(f.menu(), (QStringList{"—", QString::fromUtf8("Choose from Applications…")}));
    }

    void runningApplicationsAreFilteredAndSortedIgnoringCase() {
        PrivacyTabFixture f;
        f.defaults->set(key, objects({{"org.example.Listed", "Listed"}}));
        // Of these thirteen windows six drop out: the second Bee, this application, the two
        // built-in ones, the listed one and the one without an identifier. That leaves the seven
        // counted below.
        f.privacy.running->applications = {
            {"org.example.Bee", "Bee"},
            {"org.example.ant", "ant"},
            {"org.example.Bee", "Bee second window"}, // one entry, first window's name
            {"tandle", "Tandle"},                     // this application
            {"com.apple.Passwords", "Passwords"},     // built in
            {"org.kde.kwalletmanager5", "KWalletManager"},
            {"org.example.Listed", "Listed"},
            {"org.example.same2", "Same"}, // equal names keep the window order
            {"org.example.same1", "same"},
            {"org.example.noname", ""}, // named by its id
            {"", "No id"},
            {"org.example.rtl", QString::fromUtf8("עורך")},
            {"org.example.emoji", QString::fromUtf8("🌱 Sprout")},
        };
        QStringList ids;
        for (const ExcludedApp& app : f.apps().runningAppsMenu())
            ids << QString::fromStdString(app.bundleIdentifier);
        // Ignoring case puts "ant" before "Bee", and the nameless entry sorts under
        // "org.example.noname", ahead of "Same". Only these five positions are fixed; for the
        // Hebrew and emoji names the test requires presence, not an order.
        QCOMPARE(ids.mid(0, 5),
                 (QStringList{"org.example.ant", "org.example.Bee", "org.example.noname",
                              "org.example.same2", "org.example.same1"}));
        QCOMPARE(ids.size(), 7);
        QVERIFY(ids.contains("org.example.rtl") && ids.contains("org.example.emoji"));
        const auto menu = f.apps().runningAppsMenu();
        QCOMPARE(QString::fromStdString(menu[1].name), QString("Bee"));
        QCOMPARE(QString::fromStdString(menu[2].name), QString("org.example.noname"));
    }

    // Each row starts from a list holding only Kate and gives the file the chooser returns, its
    // content and the text expected in the defaults afterwards. A leading "@" stands for the temp
    // folder, which places the file outside the applications folder.
    void choosingAnInstalledApplication_data() {
        QTest::addColumn<QString>("file"); // relative to the applications folder, or absolute
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("stored");
        const QString before = objects({{"org.kde.kate", "Kate"}});
        // The test's desktop entries are read for the language "el", so Name[el] is stored rather
        // than the plain Name.
        QTest::newRow("desktop id and localised name")
            << "org.example.Notes.desktop"
            << QByteArray("[Desktop Entry]\nType=Application\nName=Notes\nName[el]=Σημειώσεις\n")
            << objects({{"org.kde.kate", "Kate"},
                        {"org.example.Notes", QString::fromUtf8("Σημειώσεις")}});
        // The identifier comes from the path below the applications folder without its suffix:
        // vendor/sketch.desktop becomes vendor-sketch. With no Name[el] in the file, the plain
        // Name is used.
        QTest::newRow("entry in a subfolder joins the folders with a dash")
            << "vendor/sketch.desktop"
            << QByteArray("[Desktop Entry]\nType=Application\nName=Sketch Pad 🌱\n")
            << objects({{"org.kde.kate", "Kate"},
                        {"vendor-sketch", QString::fromUtf8("Sketch Pad 🌱")}});
        QTest::newRow("entry outside the folders: its file name")
            << "@/elsewhere/org.example.Rtl.desktop"
            << QByteArray("[Desktop Entry]\nType=Application\nName=עורך\n")
            << objects({{"org.kde.kate", "Kate"}, {"org.example.Rtl", QString::fromUtf8("עורך")}});
        // The match is on the identifier alone. The file calls itself "Kate Editor", yet the
        // stored name stays "Kate".
        QTest::newRow("already listed: nothing changes")
            << "org.kde.kate.desktop"
            << QByteArray("[Desktop Entry]\nType=Application\nName=Kate Editor\n") << before;
        QTest::newRow("built in: nothing changes")
            << "org.gnome.seahorse.Application.desktop"
            << QByteArray("[Desktop Entry]\nType=Application\nName=Passwords and Keys\n") << before;
        QTest::newRow("a link, not an application")
            << "site.desktop" << QByteArray("[Desktop Entry]\nType=Link\nName=Site\n") << before;
        QTest::newRow("not a desktop entry") << "notes.txt" << QByteArray("hello") << before;
        // With an empty file name no answer is set, and a chooser without an answer counts as
        // cancelled.
        QTest::newRow("cancelled") << QString() << QByteArray() << before;
    }
    void choosingAnInstalledApplication() {
        QFETCH(QString, file);
        QFETCH(QByteArray, text);
        QFETCH(QString, stored);
        PrivacyTabFixture f;
        f.defaults->set(key, objects({{"org.kde.kate", "Kate"}}));
        // Some rows put no file in this folder, yet every row expects the chooser to start there,
        // so it is created up front.
        QVERIFY(QDir().mkpath(f.privacy.data + "/applications"));
        if (!file.isEmpty()) {
            QString path;
            if (file.startsWith('@')) {
                // Replaces the "@" by the temp folder: "@/elsewhere/org.example.Rtl.desktop" ends
                // up in <dir>/elsewhere, beside <dir>/share where the page looks for entries.
                path = QString::fromStdString(f.privacy.dir.path().string()) + file.mid(1);
                QDir().mkpath(path.section('/', 0, -2));
                // The file object ends with this block, which flushes and closes it before the
                // page gets to read the entry.
                QFile out(path);
                QVERIFY(out.open(QIODevice::WriteOnly));
                out.write(text);
            } else {
                path = f.privacy.writeEntry(file, text);
            }
            f.privacy.chooser->answer = path;
        }
        f.pick(QString::fromUtf8("Choose from Applications…"));
        // Comparing the whole list also proves that the chooser was opened exactly once, even when
        // its answer is rejected.
        QCOMPARE(f.privacy.chooser->asked,
                 QStringList{"Select Application to Exclude|" + f.privacy.data + "/applications"});
        QCOMPARE(f.stored(), stored);
    }

    // Removal goes by identifier, not by row. Taking out "b" leaves both entries of "a" untouched,
    // duplicates included; one click on the first "a" row then removes the two together.
    void removingTakesEveryEntryOfTheIdentifier() {
        PrivacyTabFixture f;
        f.defaults->set(key, objects({{"a", "Alpha"}, {"b", "Beta"}, {"a", "Alpha again"}}));
        QCOMPARE(f.customRows(), (QStringList{"a", "b", "a"}));
        auto* remove = f.row("b")->findChild<QToolButton*>("removeExclusion");
        QCOMPARE(remove->toolTip(), QString("Remove Beta"));
        remove->click();
        QCOMPARE(f.stored(), objects({{"a", "Alpha"}, {"a", "Alpha again"}}));
        // The row is looked up again rather than kept from before, since the previous removal
        // changed the list.
        f.row("a")->findChild<QToolButton*>("removeExclusion")->click();
        // Emptying the list stores an empty array; the key is not removed.
        QCOMPARE(f.stored(), QString("[]"));
        QVERIFY(f.customRows().isEmpty());
        QVERIFY(!f.hasDivider());
    }

    // The built-in identifiers reach further than the three rows on show: com.apple.keychainaccess
    // has no row, but counts as built in. It is filtered out when read, and the stored text loses
    // it only once an edit writes the list back.
    void storedBuiltInIsHiddenAndDroppedByTheNextEdit() {
        PrivacyTabFixture f;
        f.defaults->set(key,
                        objects({{"com.apple.keychainaccess", "Keychain Access"}, {"b", "Beta"}}));
        QCOMPARE(f.customRows(), QStringList{"b"});
        f.apps().add("c", "Gamma");
        QCOMPARE(f.stored(), objects({{"b", "Beta"}, {"c", "Gamma"}}));
    }

    // The older form is an array of bare strings. Reading it uses the identifier as the name too,
    // and the next edit writes the whole list as objects, so "org.kde.kate" comes back with
    // "org.kde.kate" as both identifier and name.
    void olderPlainIdentifiersAreShownAndKept() {
        PrivacyTabFixture f;
        f.defaults->set(key, R"(["org.kde.kate","org.example.Vault"])");
        QCOMPARE(f.customRows(), (QStringList{"org.kde.kate", "org.example.Vault"}));
        QVERIFY(f.tab->editor().menuButton().isEnabled());
        f.apps().add("c", "Gamma");
        QCOMPARE(f.stored(), objects({{"org.kde.kate", "org.kde.kate"},
                                      {"org.example.Vault", "org.example.Vault"},
                                      {"c", "Gamma"}}));
    }

    // One bad element spoils the whole value: in the last two rows the list is not read in part,
    // because writing back only the understood entries would lose the rest.
    void unreadableValueIsNeverOverwritten_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("not JSON") << "{{";
        QTest::newRow("an object") << R"({"bundleIdentifier":"a","name":"A"})";
        QTest::newRow("incomplete object") << R"([{"bundleIdentifier":"a"}])";
        QTest::newRow("mixed forms") << R"([{"bundleIdentifier":"a","name":"A"},"b"])";
    }
    void unreadableValueIsNeverOverwritten() {
        QFETCH(QString, value);
        PrivacyTabFixture f;
        f.privacy.running->applications = {{"org.kde.kate", "Kate"}};
        f.defaults->set(key, value);
        QVERIFY(f.customRows().isEmpty());
        // The disabled button closes the user's way in, so the edits below go straight to the list
        // object to show that it refuses them as well.
        QVERIFY(!f.tab->editor().menuButton().isEnabled());
        f.apps().add("org.kde.kate", "Kate");
        f.apps().remove("a");
        QCOMPARE(f.stored(), value);
    }

    // The pull-down's title carries its arrow after a space, clear of the "…": the style draws
    // none of its own in the button's corner.
    void excludeApplicationShowsItsTitleAndArrowApart() {
        PrivacyTabFixture f;
        // Widths and drawn pixels are examined below, so the window has to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(f.tab.get()));
        QToolButton& button = f.tab->editor().menuButton();
        QCOMPARE(button.text(), QStringLiteral("Exclude Application… ▾"));
        QVERIFY(button.width() >= QFontMetrics(button.font()).horizontalAdvance(button.text()));
        // The helper answers with an empty string when the arrow is clear of the title, otherwise
        // with a description that becomes the failure message.
        const QString wrong = test::arrowStandsApart(button);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    void iconsFallBackToSymbols() {
        PrivacyTabFixture f;
        // Named before the list is stored, so that the lookup already knows these icons when the
        // rows for the new list appear.
        f.privacy.withIcons = {"org.kde.kwalletmanager5", "b"};
        f.defaults->set(key, objects({{"a", "Gone"}, {"b", "Here"}}));
        // An empty result means the row shows a real icon, a name means it fell back to that
        // symbol. Built-in rows fall back to a shield, custom ones to the generic application
        // symbol.
        const auto symbol = [&](const QString& id) {
            return f.row(id)->findChild<QLabel*>("exclusionIcon")->property("symbol").toString();
        };
        QCOMPARE(symbol("org.gnome.seahorse.Application"), QString("lock.shield.fill"));
        QCOMPARE(symbol("org.kde.kwalletmanager5"), QString());
        QCOMPARE(symbol("a"), QString("app.fill"));
        QCOMPARE(symbol("b"), QString());
    }

    void accessibilityRowFollowsTheTrust() {
        PrivacyTabFixture f;
        QCOMPARE(f.tab->accessibilityPill().text(), QString("Permission Required"));
        QCOMPARE(f.tab->accessibilityPill().color(), StatusPill::required());
        QVERIFY(f.tab->accessibilityButton().isVisible());
        QCOMPARE(f.tab->accessibilityButton().text(), QString::fromUtf8("Open Desktop Settings…"));
        // Pressed while still untrusted: it checks, polls and explains what is missing.
        f.tab->accessibilityButton().click();
        QVERIFY(f.model->accessibility().isPolling());
        // Granted elsewhere: the row turns green without any action here.
        f.services.trust.trusted = true;
        // Asks for the trust again at once instead of waiting for the polling started by the
        // click.
        f.model->accessibility().refresh();
        QCOMPARE(f.tab->accessibilityPill().text(), QString("Granted"));
        QCOMPARE(f.tab->accessibilityPill().color(), StatusPill::granted());
        QVERIFY(!f.tab->accessibilityButton().isVisible());
    }

    // The button only calls the shell's grant callback, which here just records the call. The row
    // changes when the published access value does, so the test sets that itself.
    void screenshotsRowFollowsTheFolderAccess() {
        PrivacyTabFixture f;
        QCOMPARE(f.tab->screenshotsPill().text(), QString("Permission Required"));
        QCOMPARE(f.tab->screenshotsButton().text(), QString::fromUtf8("Choose Folder…"));
        f.tab->screenshotsButton().click();
        f.privacy.folderAccess.set(true);
        QCOMPARE(f.tab->screenshotsPill().text(), QString("Folder access granted"));
        QCOMPARE(f.tab->screenshotsPill().color(), StatusPill::granted());
        QCOMPARE(f.tab->screenshotsButton().text(), QString::fromUtf8("Change…"));
        // Unlike the accessibility button, this one remains usable after the grant, and "Change…"
        // runs the same callback as "Choose Folder…".
        f.tab->screenshotsButton().click();
        QCOMPARE(f.privacy.calls, (QStringList{"grant folder", "grant folder"}));
    }

    void linkRowsAnswerClicksAnywhereOnThem() {
        PrivacyTabFixture f;
        QAbstractButton& guide = f.tab->guideLink();
        QAbstractButton& policy = f.tab->policyLink();
        // Makes sure the row is wide enough for the point at two thirds of its width to lie past
        // the title; at a width of 420 that is x = 280.
        QVERIFY(guide.width() > 200);
        // The empty space between the title and the arrow.
        QTest::mouseClick(&guide, Qt::LeftButton, {},
                          QPoint(guide.width() * 2 / 3, guide.height() / 2));
        QCOMPARE(f.privacy.calls, QStringList{"onboarding"});
        QTest::mouseClick(&policy, Qt::LeftButton, {},
                          QPoint(policy.width() * 2 / 3, policy.height() / 2));
        QCOMPARE(f.services.workspace.openedURLs,
                 QList<QUrl>{QUrl("https://example.org/tandle/privacy")});
    }

    // Three ways to have no address to open: none at all, one without a scheme or host, and one
    // that strict parsing rejects for the space in its host.
    void policyWithoutAUsableAddressIsDisabled_data() {
        QTest::addColumn<QUrl>("address");
        QTest::newRow("empty") << QUrl();
        QTest::newRow("relative") << QUrl("privacy.html");
        QTest::newRow("invalid") << QUrl("http://exa mple.org", QUrl::StrictMode);
    }
    // As "Send Feedback…" without a support page: disabled, and its tooltip says why.
    void policyWithoutAUsableAddressIsDisabled() {
        QFETCH(QUrl, address);
        // The address has to be in place before the page is built, hence the adjust callback.
        PrivacyTabFixture f([&](PrivacyServices& s) { s.privacyPolicy = address; });
        QAbstractButton& policy = f.tab->policyLink();
        QVERIFY(!policy.isEnabled());
        QCOMPARE(policy.toolTip(), QString::fromLatin1(PrivacyTab::noPolicyTip));
        policy.click();
        QVERIFY(f.services.workspace.openedURLs.isEmpty());
    }
    // The counterpart to the disabled case: with the fixture's normal address the link carries no
    // leftover explanation in its tooltip.
    void policyWithAnAddressIsEnabled() {
        PrivacyTabFixture f;
        QVERIFY(f.tab->policyLink().isEnabled());
        QVERIFY(f.tab->policyLink().toolTip().isEmpty());
    }

    void pageShowsTheFooters() {
        PrivacyTabFixture f;
        QStringList texts;
        for (auto* label : f.tab->findChildren<QLabel*>())
            texts << label->text();
        // Labels are compared by their full text, and a missing footer is printed as the failure
        // message.
        for (const char* footer :
             {PrivacyTab::permissionsFooter, PrivacyTab::guideFooter, PrivacyTab::legalFooter})
            QVERIFY2(texts.contains(QString::fromUtf8(footer)), footer);
        // The footer names the built-in rows the list shows.
        QVERIFY(texts.contains(QStringLiteral(
            "Tandle ignores clipboard changes from Passwords and Keys, KWalletManager, KeePassXC, "
            "and any custom applications added above.")));
        for (const char* header :
             {"Permissions", "Setup Guide", "Excluded Applications", "Privacy & Legal"})
            QVERIFY2(texts.contains(QString::fromUtf8(header)), header);
    }
};

// The test class is declared in a source file, so the moc output has to be included after it;
// without that its meta-object would be undefined at link time.
TANDLE_QTEST_MAIN(PrivacyTabTest);
#include "PrivacyTabTest.moc"
