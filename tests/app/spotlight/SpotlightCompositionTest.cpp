#include "support/FakeAccessibilityTrust.h"
#include "support/FakeClipboard.h"
#include "support/FakeFolderChooser.h"
#include "support/FakeFrontmostApplication.h"
#include "support/FakeLinkFetcher.h"
#include "support/FakeTrash.h"
#include "support/QtTestRegistry.h"
#include "support/SettingsFixture.h"
#include "tandle/links/WebMetadataCache.h"
#include "tandle/platform/InotifyFolderWatch.h"
#include "tandle/presentation/PopoverPanel.h"
#include "tandle/shell/AppEnvironment.h"
#include "tandle/shell/PanelPresenter.h"
#include "tandle/shell/PanelRuntime.h"
#include "tandle/spotlight/SpotlightHUDView.h"
#include "tandle/spotlight/SpotlightResultModel.h"
#include "tandle/toast/ToastPresenter.h"

#include <QTest>
#include <QToolButton>

using namespace tandle;
using namespace tandle::test;

namespace {

// The spotlight panel as the program builds it, on a history in a temp folder.
struct SpotlightComposition : SettingsFixture {
    ToastPresenter toasts{executor};
    FakeAccessibilityTrust trust;
    AppEnvironment environment{AppEnvironment::Options{
        dir / "tandle", executor, clock, *defaults, toasts, std::make_unique<FakeClipboard>(),
        std::make_unique<FakeFrontmostApplication>(), std::make_unique<FakeFolderChooser>(),
        std::make_unique<FakeTrash>(), std::make_unique<InotifyFolderWatch>()}};
    FakeLinkFetcher fetcher;
    WebMetadataCache linkPreviews{{executor, clock, fetcher, QString()}};
    std::unique_ptr<PanelRuntime> runtime;
    int settingsOpened = 0;

    SpotlightComposition() {
        defaults->set(QStringLiteral("displayStyle"), QStringLiteral("spotlight"));
        environment.store.addText("older note", std::string("org.example.a"), std::string("A"));
        clock.advance(1);
        environment.store.addText("newest note", std::string("org.example.b"), std::string("B"));
        executor.drain();
        PanelRuntimeHooks hooks;
        hooks.windowDidResignKey = [](QWidget*) {};
        hooks.outsideClick = [] {};
        hooks.openSettings = [this] { ++settingsOpened; };
        runtime = std::make_unique<PanelRuntime>(*defaults, executor, trust, environment,
                                                 linkPreviews, std::move(hooks));
    }
    SpotlightHUDView* show() {
        runtime->presenter().togglePanel(false);
        settle();
        PopoverPanel* panel = runtime->presenter().spotlightPanel();
        return panel ? panel->findChild<SpotlightHUDView*>() : nullptr;
    }
    void settle() {
        for (int i = 0; i < 3; ++i) {
            executor.runMain();
            QCoreApplication::processEvents();
        }
    }
};

} // namespace

// The shipped composition: the spotlight's list shows the history and its settings button
// reaches the shell's settings hook.
class SpotlightCompositionTest : public QObject {
    Q_OBJECT

private slots:
    void theShippedPanelListsTheHistoryAndOpensSettings() {
        SpotlightComposition f;
        SpotlightHUDView* view = f.show();
        QVERIFY(view);
        QCOMPARE(view->resultList().resultModel().rowCount(), 2);
        QCOMPARE(view->resultList().resultModel().data(view->resultList().resultModel().index(0),
                                                       Qt::DisplayRole),
                 QVariant(QStringLiteral("newest note")));
        QTest::mouseClick(&view->settingsButton(), Qt::LeftButton);
        QCOMPARE(f.settingsOpened, 1);
    }
};

TANDLE_QTEST_MAIN(SpotlightCompositionTest);
#include "SpotlightCompositionTest.moc"
