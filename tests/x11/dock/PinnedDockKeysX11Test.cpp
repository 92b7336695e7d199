#include "core/store/HistoryStore.h"
#include "support/QtTestRegistry.h"
#include "tandle/dock/SidePanelModel.h"
#include "tandle/platform/QtExecutor.h"
#include "tandle/presentation/PopoverPanel.h"
#include "tandle/shell/AppEnvironment.h"
#include "tandle/shell/PanelPresenter.h"
#include "tandle/shell/PanelRuntime.h"

#include <QApplication>
#include <QClipboard>
#include <QProcess>
#include <QTest>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

// Xlib after Qt: its macros clash with Qt's names.
#include "support/RuntimeUnderWindowManager.h"
#include "x11/program/TkPasteTarget.h"

using namespace tandle;
using namespace tandle::test;

namespace {

// Long enough for a window manager on a busy machine.
constexpr int patience = 30000;

// Holds back the program's work for the user on other threads (a search read apart, the read
// of a chosen long row) until let go: the pool for it is filled with tasks that wait.
class UserWorkHeldBack {
public:
    explicit UserWorkHeldBack(Executor& executor) {
        // More than any machine's pool has threads: the work given after them waits behind.
        constexpr int waiters = 64;
        for (int i = 0; i < waiters; ++i)
            executor.runInBackground(TaskPriority::userInitiated, [gate = gate_] {
                std::unique_lock lock(gate->mutex);
                gate->opened.wait(lock, [&] { return gate->open; });
            });
    }
    ~UserWorkHeldBack() { letGo(); }
    UserWorkHeldBack(const UserWorkHeldBack&) = delete;
    UserWorkHeldBack& operator=(const UserWorkHeldBack&) = delete;

    void letGo() {
        {
            std::lock_guard lock(gate_->mutex);
            gate_->open = true;
        }
        gate_->opened.notify_all();
    }

private:
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };
    std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
};

} // namespace

// The program's own runtime with the side dock pinned, a Tk text window of another program
// beside it. The user types in the dock and presses Return, then goes to the Tk window and
// types there, before the dock's list is in or before the row chosen is read: the dock keeps
// no key for later, and nothing is pasted where the user went.
class PinnedDockKeysX11Test : public RuntimeUnderWindowManager {
    Q_OBJECT
    TkPasteTarget tk_;

    PanelPresenter& presenter() { return runtime_->panels().presenter(); }
    HistoryStore& store() { return AppEnvironment::shared().store; }
    QtExecutor& executor() { return dynamic_cast<QtExecutor&>(runtime_->executor()); }

    // The pinned dock summoned over the Tk window, with the keyboard in its search field.
    PopoverPanel* summonDock() {
        if (!tk_.activate(patience))
            return nullptr;
        presenter().togglePanel(false);
        PopoverPanel* dock = presenter().sidePanel();
        if (!dock || !QTest::qWaitFor([&] { return dock->isKey(); }, patience))
            return nullptr;
        return dock;
    }
    // The user goes to the Tk window and types there; true once it holds what was typed and
    // the dock knows it lost the keyboard.
    bool goToTkAndType(PopoverPanel& dock) {
        return tk_.activate(patience) && xdotool({"type", "abc"}) &&
               tk_.says("chars 3", patience) &&
               QTest::qWaitFor([&] { return !dock.isKey(); }, patience);
    }
    // Lets every answer the program waits for on other threads come in, turn by turn.
    void settle() {
        for (int turn = 0; turn < 5; ++turn) {
            executor().waitForBackgroundWork();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    static bool clipboardHolds(const QString& end) {
        return QGuiApplication::clipboard()->text().endsWith(end);
    }

public:
    using RuntimeUnderWindowManager::RuntimeUnderWindowManager;

private slots:
    void initTestCase() {
        QVERIFY(TkPasteTarget::wishIsInstalled());
        QVERIFY(launchDock(QStringLiteral("right"), true));
        QVERIFY(tk_.start(home_.path(), patience));
        store().addText("kiwi qzw", std::nullopt, std::nullopt);
        // A long row: every search then reads the history apart, on another thread.
        store().addText(std::string(3'000'000, 'y') + " qzv long", std::nullopt, std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(store().fullTextIsLarge(store().items.get().front()), patience);
    }
    void init() { QVERIFY(tk_.clear(patience)); }
    void cleanup() {
        presenter().hidePanels(false);
        if (SidePanelModel* model = runtime_->panels().sidePanelModel())
            model->clearSearch();
    }

    void aReturnWaitingForTheListGoesWhenTheUserGoesElsewhere() {
        PopoverPanel* dock = summonDock();
        QVERIFY(dock);
        UserWorkHeldBack held(runtime_->executor());
        QVERIFY(xdotool({"type", "qzw"}));
        QVERIFY(xdotool({"key", "Return"}));
        // The typed text reaches the list a turn after the keys: its search then waits apart.
        QTRY_VERIFY_WITH_TIMEOUT(dock->hasKeysWaiting() && store().isSearchingApart(), patience);

        QVERIFY(goToTkAndType(*dock));
        held.letGo();
        QTRY_VERIFY_WITH_TIMEOUT(!store().isSearchingApart(), patience);
        settle();
        QVERIFY(!dock->hasKeysWaiting());
        QVERIFY(!clipboardHolds(QStringLiteral("kiwi qzw")));
        const auto typed = tk_.contents(patience);
        QVERIFY(typed);
        QCOMPARE(QString::fromStdString(*typed), QStringLiteral("abc"));
        QVERIFY(dock->isVisible());
    }

    void aChoiceStillReadWhenTheUserGoesElsewhereIsNotPasted() {
        PopoverPanel* dock = summonDock();
        QVERIFY(dock);
        QVERIFY(xdotool({"type", "qzv"}));
        SidePanelModel* model = runtime_->panels().sidePanelModel();
        QVERIFY(model);
        QTRY_VERIFY_WITH_TIMEOUT(!store().isSearchingApart() &&
                                     model->state().searchQuery == "qzv" &&
                                     model->displayedItems().size() == 1,
                                 patience);
        UserWorkHeldBack held(runtime_->executor());
        QVERIFY(xdotool({"key", "Return"})); // chooses the long row: read before it is written

        QVERIFY(goToTkAndType(*dock));
        held.letGo();
        settle();
        QVERIFY(!clipboardHolds(QStringLiteral(" qzv long")));
        const auto typed = tk_.contents(patience);
        QVERIFY(typed);
        QCOMPARE(QString::fromStdString(*typed), QStringLiteral("abc"));
        QVERIFY(dock->isVisible());
    }
};

static int runPinnedDockKeysX11Test(int argc, char** argv) {
    qputenv("TANDLE_TEST_WM", "openbox");
    return runOnDesktop<QApplication, PinnedDockKeysX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(PinnedDockKeysX11Test, runPinnedDockKeysX11Test);

#include "PinnedDockKeysX11Test.moc"
