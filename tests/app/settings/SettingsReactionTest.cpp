/*
 * Checks that a choice on the General page takes effect elsewhere in the application: in the tray
 * icon, in the title beside it and in what the popover pastes. Each test sets up the other part
 * first, then opens a page on the same defaults and executor. The effect travels either through a
 * callback that the test connects to the real delegate, or through the shared defaults alone.
 */
#include "SettingsTestServices.h"
#include "app/popover/PopoverFixture.h"
#include "app/shell/DelegateFixture.h"
#include "support/QtTestRegistry.h"
#include "tandle/platform/DefaultsKeys.h"
#include "tandle/settings/GeneralTab.h"
#include "tandle/settings/MenuBarIconCard.h"
#include "tandle/settings/MenuBarIconPicker.h"
#include "tandle/settings/SettingsModel.h"
#include "tandle/shell/AppEvents.h"
#include "tandle/shell/MenuBarIcon.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTest>

using namespace tandle;

namespace {

// The General page wired to another part's real objects through the callbacks the shell gives.
struct PageOn {
    test::SettingsTestServices services;
    std::unique_ptr<SettingsModel> model;
    std::unique_ptr<GeneralTab> tab;

    // The standard services only log the delegate callbacks. The wire function replaces those a
    // test needs, and must do so before the services move into the model.
    PageOn(UserDefaults& defaults, Executor& executor,
           std::function<void(SettingsServices&)> wire) {
        SettingsServices s = services.services(defaults, executor);
        wire(s);
        model = std::make_unique<SettingsModel>(std::move(s));
        tab = std::make_unique<GeneralTab>(*model);
        tab->show();
    }
};

} // namespace

// What the rest of the application does after a setting changes on the General page.
class SettingsReactionTest : public QObject {
    Q_OBJECT
private slots:
    void choosingCactusChangesTheTrayIconAtOnce() {
        test::DelegateFixture app;
        app.launch();
        const QImage sprout = app.delegate->statusItem()->image().image;
        QCOMPARE(sprout, menubar_icon::stillImage(MenuBarIconStyle::sprout).image);
        int styleNotices = 0;
        // The event source is shared and outlives the test. Tying the connection to this local
        // object ends it before the counter the lambda refers to goes away.
        QObject context;
        QObject::connect(&AppEvents::shared(), &AppEvents::menuBarIconStyleDidChange, &context,
                         [&] { ++styleNotices; });

        PageOn page(*app.defaults, app.executor, [&](SettingsServices& s) {
            s.refreshMenuBarIcon = [&] { app.delegate->refreshMenuBarIcon(); };
        });
        auto* card = page.tab->findChild<MenuBarIconCard*>();
        card->click();
        for (auto* tile : card->picker()->findChildren<MenuBarIconTile*>())
            if (tile->style() == MenuBarIconStyle::cactus)
                tile->click();

        QCOMPARE(app.delegate->statusItem()->image().image,
                 menubar_icon::stillImage(MenuBarIconStyle::cactus).image);
        QVERIFY(app.delegate->statusItem()->image().image != sprout);
        // One choice must announce itself once; a second notice would mean that the change was
        // sent twice.
        QCOMPARE(styleNotices, 1);
    }

    void thePreviewToggleShowsTheClipboardBesideTheIconAndTakesItAway() {
        test::DelegateFixture app;
        app.launch();
        // The clipboard content is there before the page opens, yet no title shows until the
        // setting is switched on.
        app.pendingRead(PasteboardPreview::of({"text/plain"}, {}, false, "Grüße 🌱"));
        QVERIFY(!app.delegate->statusItem()->title());

        PageOn page(*app.defaults, app.executor, [&](SettingsServices& s) {
            s.updateStatusTitle = [&] { app.delegate->updateStatusTitle(); };
        });
        auto* toggle = page.tab->findChild<QCheckBox*>(defaults::showPasteboardText);
        toggle->click();
        QVERIFY(app.delegate->statusItem()->title());
        QVERIFY(app.delegate->statusItem()->title()->contains(QStringLiteral("Grüße")));
        toggle->click();
        QVERIFY(!app.delegate->statusItem()->title());
    }

    void theChosenSeparatorJoinsWhatThePopoverPastesAll_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("merged");
        QTest::newRow("tab") << 3 << QStringLiteral("merge note a\tnote b toast");
        QTest::newRow("semicolon") << 4 << QStringLiteral("merge note a; note b toast");
        QTest::newRow("newline") << 0 << QStringLiteral("merge note a\nnote b toast");
    }
    void theChosenSeparatorJoinsWhatThePopoverPastesAll() {
        QFETCH(int, row);
        QFETCH(QString, merged);
        test::PopoverFixture popover;
        // Starts from a separator that no row expects, so a choice that failed to reach the
        // defaults would show in the merged text.
        popover.defaults->set(QString::fromLatin1(defaults::pasteAllDelimiter), "x");
        PageOn page(*popover.defaults, popover.executor, [](SettingsServices&) {});
        // Emits the signal Qt sends for a user's choice; setting the current index in code would
        // not emit it.
        page.tab->findChild<QComboBox*>(defaults::pasteAllDelimiter)->activated(row);

        popover.model.togglePicking();
        popover.pick(QStringLiteral("ab"));
        popover.model.pasteAllPicked();
        QVERIFY(!popover.services.log.empty());
        QCOMPARE(QString::fromStdString(popover.services.log.front()), merged);
    }
};

TANDLE_QTEST_MAIN(SettingsReactionTest);

#include "SettingsReactionTest.moc"
