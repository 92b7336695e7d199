#include "support/QtTestRegistry.h"
#include "support/TempDir.h"
#include "tandle/dock/SidePanelModel.h"
#include "tandle/look/Motion.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/presentation/PopoverPanel.h"
#include "tandle/shell/AppDelegateRuntime.h"
#include "tandle/shell/PanelPresenter.h"
#include "tandle/shell/PanelRuntime.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QToolButton>

// Xlib after Qt: its macros clash with Qt's names.
#include "support/RuntimeUnderWindowManager.h"

using namespace tandle;
using namespace tandle::test;

namespace {

constexpr int patience = 10000;

bool clickAt(QPoint global) {
    return QProcess::execute("xdotool", {"mousemove", QString::number(global.x()),
                                         QString::number(global.y()), "click", "1"}) == 0;
}

} // namespace

// The program's own runtime under a window manager, the side dock summoned over another window
// and clicked with the real pointer: the first click after each summon acts, on the header's
// buttons and on the filter chips alike.
class SideDockClicksX11Test : public RuntimeUnderWindowManager {
    Q_OBJECT
    QLineEdit editor_;

    PanelPresenter& presenter() { return runtime_->panels().presenter(); }
    SidePanelModel& model() { return *runtime_->panels().sidePanelModel(); }

    // The editor in front, then the dock summoned over it, shown and settled in its place.
    bool summon() {
        if (presenter().anyPanelVisible())
            presenter().hidePanels(true);
        editor_.activateWindow();
        if (!QTest::qWaitForWindowActive(&editor_, patience))
            return false;
        presenter().togglePanel(false);
        PopoverPanel* dock = presenter().sidePanel();
        if (!dock || !QTest::qWaitForWindowExposed(dock, patience))
            return false;
        // The slide into place ends before the user aims.
        QTest::qWait(int(motions::panelMove().seconds() * 1000) + 300);
        return dock->isVisible();
    }
    QToolButton* button(const char* name) {
        return presenter().sidePanel()->findChild<QToolButton*>(QLatin1String(name));
    }
    static QPoint centreOf(QWidget& w) { return w.mapToGlobal(w.rect().center()); }

public:
    using RuntimeUnderWindowManager::RuntimeUnderWindowManager;

private slots:
    void initTestCase() {
        QVERIFY(launchDock(QStringLiteral("left")));
        editor_.setWindowTitle(QStringLiteral("editor"));
        editor_.setGeometry(500, 300, 300, 40);
        editor_.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor_));
    }
    void cleanupTestCase() { presenter().hidePanels(false); }

    void firstClickOnThePinButtonActs() {
        for (bool expected : {true, false}) {
            QVERIFY(summon());
            QToolButton* pin = button("pin");
            QVERIFY(pin);
            QVERIFY(clickAt(centreOf(*pin)));
            QTRY_COMPARE_WITH_TIMEOUT(model().isPinned(), expected, patience);
        }
    }

    void firstClickOnAFilterChipActs() {
        QVERIFY(summon());
        QCOMPARE(model().state().selectedCategory, ItemCategory::all);
        QToolButton* images = button("chip-images");
        QVERIFY(images);
        QVERIFY(clickAt(centreOf(*images)));
        QTRY_COMPARE_WITH_TIMEOUT(model().state().selectedCategory, ItemCategory::images, patience);

        QVERIFY(summon());
        QToolButton* all = button("chip-all");
        QVERIFY(all);
        QVERIFY(clickAt(centreOf(*all)));
        QTRY_COMPARE_WITH_TIMEOUT(model().state().selectedCategory, ItemCategory::all, patience);
    }
};

static int runSideDockClicksX11Test(int argc, char** argv) {
    qputenv("TANDLE_TEST_WM", "openbox");
    return runOnDesktop<QApplication, SideDockClicksX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(SideDockClicksX11Test, runSideDockClicksX11Test);

#include "SideDockClicksX11Test.moc"
