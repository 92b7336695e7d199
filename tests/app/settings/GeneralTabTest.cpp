/*
 * Drives the General settings page through its widgets and checks what reaches the stored
 * defaults, the model and the service fakes. The fixture builds a SettingsModel from test services
 * and a GeneralTab on top of it; tests find controls by object name, operate them, and compare
 * stored values or the calls the fakes recorded. Several tests also go the other way, changing a
 * default or a service value and expecting the control to follow. Services are fixed when the
 * model is built, so a test that needs different ones passes them to the fixture's constructor.
 */
#include "tandle/settings/GeneralTab.h"
#include "SettingsTestServices.h"
#include "support/QtTestRegistry.h"
#include "support/SettingsFixture.h"
#include "tandle/platform/DefaultsKeys.h"
#include "tandle/settings/MenuBarIconCard.h"
#include "tandle/settings/MenuBarIconPicker.h"
#include "tandle/settings/SettingsModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace tandle;

namespace {

// The General page on its own, over settings in a temp folder and the real autostart entry.
struct GeneralTabFixture : test::SettingsFixture {
    test::SettingsTestServices services;
    // Declared before the tab so that it outlives it; the tab works on this model until it is
    // destroyed.
    std::unique_ptr<SettingsModel> model;
    std::unique_ptr<GeneralTab> tab;

    // A null loginItem leaves the autostart entry in the temp folder in charge. The adjust
    // callback can alter the services before the model takes them over.
    explicit GeneralTabFixture(LoginItem* loginItem = nullptr,
                               std::function<void(SettingsServices&)> adjust = {}) {
        SettingsServices s = services.services(*defaults, executor, loginItem);
        if (adjust)
            adjust(s);
        // The services are moved into the model, so s must not be used after this and adjusting
        // has to happen earlier.
        model = std::make_unique<SettingsModel>(std::move(s));
        tab = std::make_unique<GeneralTab>(*model);
        // isVisible() is true only when the parents are shown as well, so the checks on the
        // approval hint and the icon chooser depend on this call.
        tab->show();
    }
    template <typename T> T* control(const char* name) {
        // Matches both the object name and the widget type, so a control found under the right
        // name but asked for as the wrong class counts as missing.
        T* found = tab->findChild<T*>(QString::fromLatin1(name));
        // qFatal ends the run with the name in the message, which lets callers use the returned
        // pointer without checking it.
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    QVariant stored(const char* key) const { return defaults->value(QString::fromLatin1(key)); }
    MenuBarIconCard& card() { return *control<MenuBarIconCard>("menuBarIconCard"); }
    // Returns null until the card has been clicked for the first time, since the picker does not
    // exist before that, and also for a style the picker does not offer. Callers use the result
    // directly, so they open the chooser first.
    MenuBarIconTile* tile(MenuBarIconStyle style) {
        if (!card().picker())
            return nullptr;
        for (auto* t : card().picker()->findChildren<MenuBarIconTile*>())
            if (t->style() == style)
                return t;
        return nullptr;
    }
};

} // namespace

// Each control of the General page shows and writes its stored setting.
class GeneralTabTest : public QObject {
    Q_OBJECT
private slots:
    void checkBoxesWriteTheirKeys_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("fallback");
        // The key does double duty: it names the stored default and is also the object name under
        // which the check box is found.
        QTest::newRow("timestamps") << QString::fromLatin1(defaults::showTimestamps) << true;
        QTest::newRow("animation") << QString::fromLatin1(defaults::animateMenuBarIcon) << true;
        QTest::newRow("preview") << QString::fromLatin1(defaults::showPasteboardText) << false;
    }
    void checkBoxesWriteTheirKeys() {
        QFETCH(QString, key);
        QFETCH(bool, fallback);
        GeneralTabFixture f;
        auto* box = f.control<QCheckBox>(key.toLatin1().constData());
        QCOMPARE(box->isChecked(), fallback);
        // Showing the fallback must not store it; otherwise an untouched setting would look like a
        // choice the user made.
        QVERIFY(!f.defaults->contains(key));
        box->click();
        QCOMPARE(f.defaults->value(key), QVariant(!fallback));
        box->click();
        // For timestamps the fallback is true, so the first click stores false and this one stores
        // true. The value is written out even though it equals the fallback.
        QCOMPARE(f.defaults->value(key), QVariant(fallback));
        // Written elsewhere, shown here.
        f.defaults->set(key, !fallback);
        // The write above bypassed the widget, so the box can be right only if it follows changes
        // of the stored value.
        QCOMPARE(box->isChecked(), !fallback);
    }

    void thePreviewToggleRedrawsTheStatusTitleAtOnce() {
        GeneralTabFixture f;
        f.control<QCheckBox>(defaults::showPasteboardText)->click();
        QCOMPARE(f.stored(defaults::showPasteboardText), QVariant(true));
        // The fake delegate appends one entry per call, so the list shows both that the redraw
        // happened and that it happened once per click.
        QCOMPARE(f.services.delegate, QStringList{"title"});
        f.control<QCheckBox>(defaults::showPasteboardText)->click();
        QCOMPARE(f.services.delegate, (QStringList{"title", "title"}));
    }

    void theThemePickerStoresTheRawValueAndNamesThemesInLinuxTerms() {
        GeneralTabFixture f;
        auto* theme = f.control<QComboBox>(defaults::appTheme);
        QCOMPARE(theme->count(), 2);
        QCOMPARE(theme->itemText(0), QStringLiteral("Tandle Cream (Warm Minimal)"));
        QCOMPARE(theme->itemText(1), QStringLiteral("Desktop Classic (System)"));
        QCOMPARE(theme->currentIndex(), 0);
        // Emits the signal that a choice by the user would send. setCurrentIndex() would not emit
        // activated, so a test using it would miss the handler that stores the theme.
        theme->activated(1);
        QCOMPARE(f.stored(defaults::appTheme), QVariant(QStringLiteral("systemClassic")));
        f.defaults->set(QString::fromLatin1(defaults::appTheme), QStringLiteral("tandleCream"));
        QCOMPARE(theme->currentIndex(), 0);
        // A stored theme of another version reads as cream and is left alone.
        f.defaults->set(QString::fromLatin1(defaults::appTheme), QStringLiteral("ocean"));
        // An unknown value falls back to row 0 for display only. Storing that fallback would
        // overwrite a setting the user may still want, which the next line rules out.
        QCOMPARE(theme->currentIndex(), 0);
        QCOMPARE(f.stored(defaults::appTheme), QVariant(QStringLiteral("ocean")));
    }

    void theSeparatorPickerStoresTheSeparatorItself_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("stored");
        QTest::newRow("newline") << 0 << QStringLiteral("Newline") << QStringLiteral("\n");
        QTest::newRow("comma") << 1 << QStringLiteral("Comma (, )") << QStringLiteral(", ");
        QTest::newRow("space") << 2 << QStringLiteral("Space ( )") << QStringLiteral(" ");
        // The title shows a backslash and the letter t, while the stored value is a real tab
        // character.
        QTest::newRow("tab") << 3 << QStringLiteral("Tab (\\t)") << QStringLiteral("\t");
        QTest::newRow("semicolon") << 4 << QStringLiteral("Semicolon (; )") << QStringLiteral("; ");
    }
    void theSeparatorPickerStoresTheSeparatorItself() {
        QFETCH(int, row);
        QFETCH(QString, title);
        QFETCH(QString, stored);
        GeneralTabFixture f;
        auto* picker = f.control<QComboBox>(defaults::pasteAllDelimiter);
        QCOMPARE(picker->currentIndex(), 0); // nothing stored reads as newline
        QCOMPARE(picker->itemText(row), title);
        // Row 0 is already current, yet it must still be stored. That works because activated also
        // reports a choice that changes nothing, unlike currentIndexChanged.
        picker->activated(row);
        QCOMPARE(f.stored(defaults::pasteAllDelimiter), QVariant(stored));
        // Reopened on the stored separator.
        GeneralTab again(*f.model);
        // A second tab on the same model starts from the stored value alone, so this checks the
        // way back from separator to row and not just the state left in the first combo box.
        QCOMPARE(again.findChild<QComboBox*>(defaults::pasteAllDelimiter)->currentIndex(), row);
    }

    void launchAtLoginWritesAndRemovesTheAutostartEntry() {
        GeneralTabFixture f;
        auto* toggle = f.control<QCheckBox>("launchAtLogin");
        QVERIFY(!toggle->isChecked());
        QVERIFY(!f.control<QWidget>("approvalHint")->isVisible());
        toggle->click();
        // Looks at the file itself, since the status and the check box could agree with each other
        // without an entry having been written.
        QVERIFY(QFile::exists(f.services.autostart.filePath()));
        QCOMPARE(f.model->launchStatus.get(), LoginItemStatus::enabled);
        QVERIFY(toggle->isChecked());
        toggle->click();
        QVERIFY(!QFile::exists(f.services.autostart.filePath()));
        QVERIFY(!toggle->isChecked());
    }

    void aHiddenEntryReadsOffAndAFailedRegistrationFallsBack() {
        GeneralTabFixture f;
        QFile file(f.services.autostart.filePath());
        // QFile does not create missing folders, so the autostart folder has to be made before the
        // entry can be opened.
        QDir().mkpath(QFileInfo(file).path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // In a desktop entry Hidden=true means the entry is to be treated as deleted, so the file
        // exists and the toggle must still read off.
        file.write("[Desktop Entry]\nType=Application\nName=Tandle\nExec=tandle\nHidden=true\n");
        file.close();
        // The entry was written without going through the model, so the model has to look at the
        // status again; returning to the application is the occasion for that.
        f.model->applicationDidBecomeActive();
        QVERIFY(!f.control<QCheckBox>("launchAtLogin")->isChecked());

        // A file where the autostart folder belongs: the toggle follows the status, still off.
        QDir(QFileInfo(file).path()).removeRecursively();
        // Takes the path of the folder just removed. With a plain file there, neither the folder
        // nor the entry inside it can be created, and registration fails.
        QFile blocker(QFileInfo(file).path());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The click itself checks the box, so the box must be set back from the real status once
        // registration has failed.
        f.control<QCheckBox>("launchAtLogin")->click();
        QVERIFY(!f.control<QCheckBox>("launchAtLogin")->isChecked());
        QCOMPARE(f.model->launchStatus.get(), LoginItemStatus::notRegistered);
    }

    void anEntryAwaitingApprovalShowsTheHintWhoseButtonOpensTheStartupSettings() {
        // Declared before the fixture, which receives its address, so that it is destroyed after
        // it.
        test::FixedLoginItem waiting(LoginItemStatus::requiresApproval);
        GeneralTabFixture f(&waiting);
        // Waiting for approval does not count as enabled, so the toggle stays off while the hint
        // explains why.
        QVERIFY(!f.control<QCheckBox>("launchAtLogin")->isChecked());
        QVERIFY(f.control<QWidget>("approvalHint")->isVisible());
        const QList<QLabel*> labels = f.control<QWidget>("approvalHint")->findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel* l) {
            return l->text() ==
                   QStringLiteral("Approve Tandle in Desktop Settings › Startup Applications.");
        }));
        f.control<QPushButton>("openLoginItems")->click();
        QCOMPARE(f.services.workspace.openedURLs,
                 QList<QUrl>{QUrl(QStringLiteral("file:///startup-apps"))});
    }

    void theVersionLineFallsBackWhenTheBuildNamesNone_data() {
        QTest::addColumn<std::optional<QString>>("version");
        QTest::addColumn<std::optional<QString>>("build");
        QTest::addColumn<QString>("line");
        QTest::newRow("both") << std::optional<QString>("2.4") << std::optional<QString>("118")
                              << QStringLiteral("Version 2.4 (118)");
        // The two parts fall back separately: a missing version reads as 1.0.0 and a missing build
        // as 1. The next row has a version but no build, and keeps its 0.1.0.
        QTest::newRow("neither") << std::optional<QString>() << std::optional<QString>()
                                 << QStringLiteral("Version 1.0.0 (1)");
        QTest::newRow("no build") << std::optional<QString>("0.1.0") << std::optional<QString>()
                                  << QStringLiteral("Version 0.1.0 (1)");
    }
    void theVersionLineFallsBackWhenTheBuildNamesNone() {
        QFETCH(std::optional<QString>, version);
        QFETCH(std::optional<QString>, build);
        QFETCH(QString, line);
        // The null first argument keeps the default login item; it is there only to reach the
        // callback.
        GeneralTabFixture f(nullptr, [&](SettingsServices& s) {
            s.shortVersion = version;
            s.build = build;
        });
        QCOMPARE(f.control<QLabel>("versionLine")->text(), line);
    }

    void theUpdatesSectionDrivesTheUpdater() {
        GeneralTabFixture f;
        auto* automatic = f.control<QCheckBox>("automaticUpdates");
        auto* check = f.control<QPushButton>("checkForUpdates");
        QVERIFY(automatic->isChecked());
        QVERIFY(automatic->toolTip().isEmpty() && check->toolTip().isEmpty());
        // Checking is off until the updater reports that it can check, which happens further down
        // when canCheck is set.
        QVERIFY(!check->isEnabled());
        automatic->click();
        QCOMPARE(f.services.updater.calls, QStringList{"automatic off"});
        // The recorded call and the flag are checked separately, so the click has to reach the
        // updater and also change its state.
        QVERIFY(!f.services.updater.automatic.get());

        f.services.updater.canCheck.set(true);
        // No click or reload lies between setting canCheck and this line, so the button must be
        // following the value itself.
        QVERIFY(check->isEnabled());
        check->click();
        QCOMPARE(f.services.updater.calls, (QStringList{"automatic off", "check"}));
        f.services.updater.canCheck.set(false);
        QVERIFY(!check->isEnabled());
    }

    // A build without a release feed never checks: the toggle reads off and, like the check
    // button, is disabled and says why; the updater's own flag is left as it was.
    void aBuildThatCannotCheckOffersNeitherUpdateControl() {
        // The services keep a function that returns this object by reference, so it has to live
        // longer than the fixture and is declared first.
        test::FakeSettingsUpdater noFeed;
        noFeed.available = false;
        GeneralTabFixture f(nullptr, [&](SettingsServices& s) {
            s.updater = [&]() -> SettingsUpdater& { return noFeed; };
        });
        auto* automatic = f.control<QCheckBox>("automaticUpdates");
        auto* check = f.control<QPushButton>("checkForUpdates");
        QVERIFY(!automatic->isEnabled());
        QVERIFY(!automatic->isChecked());
        QVERIFY(!check->isEnabled());
        QCOMPARE(automatic->toolTip(), QString::fromUtf8(GeneralTab::updatesUnavailableTip));
        QCOMPARE(check->toolTip(), automatic->toolTip());
        // The flag is still true although the toggle reads off. The toggle combines the flag with
        // availability for display, and writing that result back would lose the user's choice.
        QVERIFY(noFeed.automatic.get());
        QVERIFY(noFeed.calls.isEmpty());
    }

    void choosingAStyleStoresItRefreshesTheIconAndClosesTheChooser() {
        GeneralTabFixture f;
        QCOMPARE(f.card().accessibleDescription(), QStringLiteral("Change panel icon"));
        // The picker is created on the first click, so tile() cannot be used before that.
        QVERIFY(!f.card().picker());
        f.card().click();
        QVERIFY(f.model->isShowingIconPickerPopover.get());
        QVERIFY(f.card().picker()->isVisible());
        QVERIFY(f.tile(MenuBarIconStyle::sprout)->isSelectedStyle());
        QVERIFY(!f.tile(MenuBarIconStyle::cactus)->isSelectedStyle());

        // Tiles are looked up again for each step instead of being kept in a variable, so the test
        // does not depend on whether reopening builds new ones.
        f.tile(MenuBarIconStyle::cactus)->click();
        QCOMPARE(f.stored(defaults::menuBarIconStyle), QVariant(QStringLiteral("cactus")));
        QCOMPARE(f.services.delegate, QStringList{"icon"});
        // The model's flag and the widget's visibility are checked as a pair, since a mismatch
        // would leave the chooser open on screen while the model takes it for closed, or the
        // reverse.
        QVERIFY(!f.model->isShowingIconPickerPopover.get());
        QVERIFY(!f.card().picker()->isVisible());
        f.card().grab(); // draws, naming the shown style
        QCOMPARE(f.card().accessibleName(), QStringLiteral("Cactus"));

        f.card().click();
        QVERIFY(f.tile(MenuBarIconStyle::cactus)->isSelectedStyle());
        // The chooser closed by a click elsewhere is known to be closed.
        f.card().picker()->hide();
        // Hiding the widget directly skips the model, so the picker has to report its closing.
        // With a stale flag the model would still take the chooser for open.
        QVERIFY(!f.model->isShowingIconPickerPopover.get());
    }

    void aStoredStyleTheChooserDoesNotOfferShowsAsSproutAndStays_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("colour style") << QStringLiteral("plantFlat");
        QTest::newRow("unknown") << QStringLiteral("bonsai");
        QTest::newRow("empty") << QString();
    }
    void aStoredStyleTheChooserDoesNotOfferShowsAsSproutAndStays() {
        QFETCH(QString, stored);
        GeneralTabFixture f;
        f.defaults->set(QString::fromLatin1(defaults::menuBarIconStyle), stored);
        // The fallback is worked out when the style is read. The stored value stays as it is,
        // which the last check confirms after the chooser has been opened.
        QCOMPARE(f.model->effectiveMenuBarIconStyle(), MenuBarIconStyle::sprout);
        f.card().click();
        QVERIFY(f.tile(MenuBarIconStyle::sprout)->isSelectedStyle());
        QCOMPARE(f.stored(defaults::menuBarIconStyle), QVariant(stored));
    }

    void theStylesDrawTheirOwnPictures() {
        const QImage sprout =
            menuBarStylePixmap(MenuBarIconStyle::sprout, 20, Qt::black, 1).toImage();
        const QImage cactus =
            menuBarStylePixmap(MenuBarIconStyle::cactus, 20, Qt::black, 1).toImage();
        // Counts pixels that are more than half opaque; each comparison adds 0 or 1. Comparing the
        // two pictures alone is not enough, since a blank sprout would also differ from a drawn
        // cactus.
        int opaque = 0;
        for (int y = 0; y < sprout.height(); ++y)
            for (int x = 0; x < sprout.width(); ++x)
                opaque += qAlpha(sprout.pixel(x, y)) > 128;
        QVERIFY(opaque > 10);
        QVERIFY(sprout != cactus);
    }

    void hoveringTheCardIsViewState() {
        GeneralTabFixture f;
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        // sendEvent delivers synchronously and does not take ownership, so the event may live on
        // the stack and the result can be checked on the next line.
        QApplication::sendEvent(&f.card(), &enter);
        QVERIFY(f.model->isIconCardHovered.get());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&f.card(), &leave);
        QVERIFY(!f.model->isIconCardHovered.get());
    }

    void sendFeedbackOpensTheSupportPageOrIsOffWithoutOne() {
        {
            GeneralTabFixture f;
            f.control<QPushButton>("sendFeedback")->click();
            QCOMPARE(f.services.workspace.openedURLs,
                     QList<QUrl>{QUrl(QStringLiteral("https://example.org/tandle/support"))});
        }
        // An empty QUrl stands for a build without a support page.
        GeneralTabFixture f(nullptr, [](SettingsServices& s) { s.supportPage = QUrl(); });
        QVERIFY(!f.control<QPushButton>("sendFeedback")->isEnabled());
        // Calls the model directly, because a disabled button would swallow a click. The model
        // itself must refuse to open an empty address.
        f.model->openSupportPage();
        QVERIFY(f.services.workspace.openedURLs.isEmpty());
    }
};

// Widgets and QPixmap need a QApplication, so these tests cannot use the GUI-less main of the
// screenshot tests.
TANDLE_QTEST_MAIN(GeneralTabTest);

#include "GeneralTabTest.moc"
