#include "support/QtTestRegistry.h"
#include "tandle/platform/QtExecutor.h"
#include "tandle/popover/PopoverModel.h"
#include "tandle/presentation/ItemActions.h"
#include "tandle/presentation/PopoverPanel.h"
#include "tandle/shell/AppEnvironment.h"
#include "tandle/shell/PanelPresenter.h"
#include "tandle/shell/PanelRuntime.h"
#include "tandle/toast/ToastPresenter.h"

#include "core/store/HistoryStore.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

// Xlib last: its macros clash with Qt's names.
#include "support/RuntimeUnderWindowManager.h"

using namespace tandle;
using namespace tandle::test;

namespace {

// Long enough for a window manager on a busy machine.
constexpr int patience = 30000;

bool clipboardOffersTheLargeRow() {
    return QGuiApplication::clipboard()->text().endsWith(QStringLiteral(" qzv large"));
}

} // namespace

// The program's own runtime on a real clipboard: Return on a large row, then Esc while its text
// is still read and converted. The user has moved on, so the row is neither written nor pasted
// once it is ready, and a toast on screen says the paste was not made; chosen again and left
// alone, it is.
class ChoiceTakenBackX11Test : public RuntimeUnderWindowManager {
    Q_OBJECT

    PanelPresenter& presenter() { return runtime_->panels().presenter(); }
    PopoverModel& model() { return runtime_->panels().popoverModel(); }
    HistoryStore& store() { return AppEnvironment::shared().store; }

    // The keys need the panel to have the keyboard; a choice made through the model does not.
    PopoverPanel* showPopover(bool forKeys) {
        presenter().showPanel(DisplayStyle::popover, false, false);
        PopoverPanel* panel = presenter().panel();
        if (!panel || !QTest::qWaitForWindowExposed(panel) ||
            (forKeys && !QTest::qWaitFor([&] { return panel->isActiveWindow(); }, patience)))
            return nullptr;
        return panel;
    }

public:
    using RuntimeUnderWindowManager::RuntimeUnderWindowManager;

private slots:
    void initTestCase() { QVERIFY(launchRuntime()); }

    void escBeforeALargeRowIsWrittenTakesItsChoiceBack() {
        store().addText(std::string(1'000'000, 'y') + " qzv large", std::nullopt, std::nullopt);
        const Uuid large = store().items.get().front().id;
        // Once written apart, its complete text is read from the file, off the main thread.
        QTRY_VERIFY_WITH_TIMEOUT(store().fullTextIsLarge(store().items.get().front()), patience);

        PopoverPanel* panel = showPopover(true);
        QVERIFY(panel);
        QTRY_VERIFY_WITH_TIMEOUT(!model().displayItems().empty() &&
                                     model().displayItems().front().id == large,
                                 patience);
        model().submit(); // Return on the first row, the large one
        QTest::keyClick(panel->windowHandle(), Qt::Key_Escape);
        QVERIFY(!panel->isVisible());
        ToastPresenter& toasts = runtime_->toasts();
        QCOMPARE(toasts.model().message.get(), ItemActions::notPastedMessage);
        QTRY_VERIFY_WITH_TIMEOUT(toasts.panel() && toasts.panel()->isVisible(), patience);
        // The reading, then the conversion it starts, each end on a worker and answer on the
        // main queue; the write would follow the second answer.
        auto& executor = dynamic_cast<QtExecutor&>(runtime_->executor());
        for (int turn = 0; turn < 3; ++turn) {
            executor.waitForBackgroundWork();
            QCoreApplication::sendPostedEvents();
        }
        QVERIFY(!clipboardOffersTheLargeRow());

        // The same choice, not taken back, is written.
        panel = showPopover(false);
        QVERIFY(panel);
        model().submit();
        QTRY_VERIFY_WITH_TIMEOUT(clipboardOffersTheLargeRow(), patience);
    }
};

static int runChoiceTakenBackX11Test(int argc, char** argv) {
    qputenv("TANDLE_TEST_WM", "openbox");
    return runOnDesktop<QApplication, ChoiceTakenBackX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(ChoiceTakenBackX11Test, runChoiceTakenBackX11Test);

#include "ChoiceTakenBackX11Test.moc"
