#include "core/store/HistoryStore.h"
#include "support/QtTestRegistry.h"
#include "tandle/dock/SidePanelModel.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/presentation/PopoverPanel.h"
#include "tandle/shell/AppDelegateRuntime.h"
#include "tandle/shell/PanelPresenter.h"
#include "tandle/shell/PanelRuntime.h"
#include "x11/program/TandleProcess.h"

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

// Xlib after Qt: its macros clash with Qt's names.
#include "support/RuntimeUnderWindowManager.h"

using namespace tandle;
using namespace tandle::test;

namespace {

constexpr int patience = 10000;

} // namespace

// The program's own runtime under a window manager, with a panel's strip (a tray host that
// reserves it) along the bottom of the screen and the dock on the bottom edge. The tag row of
// the Tags category makes the dock taller: it grows upwards from its foot, 8 above the strip,
// and comes back down when another category takes the row away.
class BottomDockX11Test : public RuntimeUnderWindowManager {
    Q_OBJECT
    Child panel_;
    QRect area_;

    PanelPresenter& presenter() { return runtime_->panels().presenter(); }

    // The dock at rest, 230 high or `taller`, its foot 8 above the strip.
    bool restsAtItsFoot(bool taller = false) {
        return QTest::qWaitFor(
            [&] {
                const QRect frame = presenter().sidePanel()->geometry();
                const bool high = taller ? frame.height() > 230 : frame.height() == 230;
                return high && frame.bottom() == area_.bottom() - 8 && frame.width() == 860;
            },
            patience);
    }

public:
    using RuntimeUnderWindowManager::RuntimeUnderWindowManager;

private slots:
    void initTestCase() {
        QVERIFY(launchDock(QStringLiteral("bottom"), true));
        QVERIFY(startTrayer(panel_, QStringLiteral("bottom"), true));
        QScreen* screen = QGuiApplication::primaryScreen();
        QTRY_VERIFY_WITH_TIMEOUT(screen->availableGeometry().bottom() < screen->geometry().bottom(),
                                 patience);
        area_ = screen->availableGeometry();
    }
    void cleanupTestCase() { presenter().hidePanels(false); }

    void theTagRowGrowsTheDockUpwards() {
        presenter().togglePanel(false);
        PopoverPanel* dock = presenter().sidePanel();
        QVERIFY(dock && QTest::qWaitForWindowExposed(dock, patience));
        QVERIFY2(restsAtItsFoot(), "not at its foot above the strip");

        // Two clips, one of them tagged, listed under Tags as a strip of cards.
        HistoryStore& store = runtime_->panels().sidePanelModel()->store();
        store.addText("first clip", std::nullopt, std::nullopt);
        store.addText("second clip", std::nullopt, std::nullopt);
        store.setItemTag(store.items.get().front(), store.createTag("Work").id);
        QTRY_VERIFY_WITH_TIMEOUT(dock->isActiveWindow(), patience);
        QVERIFY(QProcess::execute("xdotool", {"key", "shift+Tab"}) == 0);
        QTRY_COMPARE_WITH_TIMEOUT(runtime_->panels().sidePanelModel()->state().selectedCategory,
                                  ItemCategory::tags, patience);

        QVERIFY2(restsAtItsFoot(true), "the taller dock ran past its foot");
        QVERIFY(dock->geometry().top() >= area_.top());

        QVERIFY(QProcess::execute("xdotool", {"key", "Tab"}) == 0);
        QVERIFY2(restsAtItsFoot(), "the dock did not come back to its height");
    }
};

static int runBottomDockX11Test(int argc, char** argv) {
    qputenv("TANDLE_TEST_WM", "openbox");
    return runOnDesktop<QApplication, BottomDockX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(BottomDockX11Test, runBottomDockX11Test);

#include "BottomDockX11Test.moc"
