#include "tandle/shell/AppDelegateRuntime.h"
#include "core/store/HistoryStore.h"
#include "support/QtTestRegistry.h"
#include "support/TempDir.h"
#include "tandle/dock/SidePanelModel.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/popover/CategoryBar.h"
#include "tandle/popover/PopoverHistoryList.h"
#include "tandle/popover/PopoverModel.h"
#include "tandle/popover/StackBar.h"
#include "tandle/presentation/PopoverPanel.h"
#include "tandle/preview/QuickLookWindowController.h"
#include "tandle/settings/SettingsTab.h"
#include "tandle/settings/SettingsWindowController.h"
#include "tandle/settings/StorageModel.h"
#include "tandle/settings/StorageTab.h"
#include "tandle/shell/AppDelegate.h"
#include "tandle/shell/AppEnvironment.h"
#include "tandle/shell/IdleSteps.h"
#include "tandle/shell/OnboardingCards.h"
#include "tandle/shell/OnboardingFlow.h"
#include "tandle/shell/OnboardingView.h"
#include "tandle/shell/OnboardingWindowController.h"
#include "tandle/shell/PanelPresenter.h"
#include "tandle/shell/PanelRuntime.h"
#include "tandle/shell/SettingsRuntime.h"
#include "tandle/shell/StatusItem.h"
#include "tandle/shell/UpdaterManager.h"
#include "tandle/spotlight/SpotlightHUDModel.h"
#include "tandle/system/DirectActionHandler.h"
#include "tandle/system/MemoryCoordinator.h"
#include "tandle/system/PasteStackHUDController.h"
#include "tandle/system/PasteStackHUDView.h"
#include "tandle/toast/ToastPresenter.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

using namespace tandle;
using namespace tandle::test;

namespace {

// Real time passes here (the runtime runs on the Qt event loop); every wait is bounded.
constexpr int patience = 10000;

QByteArray pngBytes(QColor color) {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The first widget of type T under `root`; a cast that holds also for classes without their own
// meta-object.
template <typename T> T* findWidget(QObject* root) {
    if (!root)
        return nullptr;
    for (QWidget* widget : root->findChildren<QWidget*>())
        if (auto* found = dynamic_cast<T*>(widget))
            return found;
    return nullptr;
}

// The rows of the history file with `id`, read through a connection of the test's own.
int rowsWithId(const std::filesystem::path& file, const Uuid& id) {
    sqlite3* db = nullptr;
    int rows = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        const std::string text = id.toString();
        sqlite3_prepare_v2(db, "SELECT count(*) FROM items WHERE id = ?1;", -1, &statement,
                           nullptr);
        sqlite3_bind_text(statement, 1, text.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(statement) == SQLITE_ROW)
            rows = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db);
    return rows;
}

} // namespace

// The program's own runtime objects, built offscreen over a history and settings in a temp home:
// what the user sees comes from the services the composition wires, not from a test's own.
class AppDelegateRuntimeTest : public QObject {
    Q_OBJECT
    TempDir home_;
    std::unique_ptr<AppDelegateRuntime> runtime_;

    AppEnvironment& environment() { return AppEnvironment::shared(); }
    PanelPresenter& presenter() { return runtime_->panels().presenter(); }
    PopoverModel& model() { return runtime_->panels().popoverModel(); }

    bool popoverVisible() { return presenter().panel() && presenter().panel()->isVisible(); }

    void showPopover() {
        if (!popoverVisible())
            presenter().togglePanel(false);
        QTRY_VERIFY_WITH_TIMEOUT(popoverVisible(), patience);
    }

    template <typename T> T* inPopover() { return findWidget<T>(presenter().panel()); }

    ClipboardItem addText(const std::string& text) {
        environment().store.addText(text, std::string("org.example.editor"), std::string("Editor"));
        return environment().store.items.get().front();
    }

private slots:
    void initTestCase() {
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString((home_ / "data").string()));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home_ / "config").string()));
        // The user's text editor is a program that is no longer installed.
        std::filesystem::create_directories(home_ / "data" / "applications");
        std::ofstream(home_ / "data" / "applications" / "gone-editor.desktop")
            << "[Desktop Entry]\nType=Application\nName=Gone Editor\n"
               "Exec=/nonexistent/gone-editor %F\nMimeType=text/plain;\n";
        std::filesystem::create_directories(home_ / "config");
        std::ofstream(home_ / "config" / "mimeapps.list")
            << "[Default Applications]\ntext/plain=gone-editor.desktop\n";
        qunsetenv("DISPLAY");
        QApplication::setOrganizationName(QStringLiteral("tandle"));
        QApplication::setApplicationName(QStringLiteral("tandle"));
        runtime_ = std::make_unique<AppDelegateRuntime>(*qApp);
        runtime_->defaults().set(QStringLiteral("hasCompletedOnboarding"), true);
        runtime_->launch();
        QVERIFY(runtime_->stackHUD());
    }

    void cleanupTestCase() {
        if (runtime_)
            presenter().hidePanels(false);
    }

    // Before anything shows: the idle program readies what the first show of the chosen
    // presentation waits for, builds no panel for it (a panel ahead would hold megabytes while
    // idle), and readies another presentation once it is chosen.
    void idleStartWarmsTheFirstShowWithoutBuildingAPanel() {
        QTRY_VERIFY_WITH_TIMEOUT(runtime_->firstShowWarmUp().finished(), patience);
        QVERIFY(!presenter().panel() && !presenter().inlinePanel() &&
                !presenter().spotlightPanel() && !presenter().sidePanel());

        runtime_->defaults().set(QStringLiteral("displayStyle"), QStringLiteral("spotlight"));
        QVERIFY(runtime_->firstShowWarmUp().running());
        QTRY_VERIFY_WITH_TIMEOUT(runtime_->firstShowWarmUp().finished(), patience);
        QVERIFY(!presenter().spotlightPanel());
        runtime_->defaults().remove(QStringLiteral("displayStyle"));
        QTRY_VERIFY_WITH_TIMEOUT(runtime_->firstShowWarmUp().finished(), patience);
    }

    // A presentation tried and left: the idle trim frees its panel and model and the hidden
    // preview, keeps the chosen one's, and the one tried comes back whole when chosen again.
    void idleTrimFreesThePanelOfAPresentationNoLongerChosen() {
        const QString style = QStringLiteral("displayStyle");
        const std::string text = "kept through the idle trim";
        const ClipboardItem item = addText(text);
        runtime_->panels().preview().showPreview(item, std::nullopt, nullptr, {});
        QVERIFY(runtime_->panels().previewWindow()->isVisible());
        runtime_->panels().preview().closePreview();
        runtime_->defaults().set(style, QStringLiteral("spotlight"));
        presenter().showPanel(false, false);
        QTRY_VERIFY_WITH_TIMEOUT(
            presenter().spotlightPanel() && presenter().spotlightPanel()->isVisible(), patience);
        presenter().hidePanels(false);
        runtime_->defaults().set(style, QStringLiteral("compact"));
        presenter().showPanel(false, false);
        QTRY_VERIFY_WITH_TIMEOUT(
            presenter().inlinePanel() && presenter().inlinePanel()->isVisible(), patience);
        presenter().hidePanels(false);
        // The status item shows the popover whatever is chosen.
        presenter().showPanel(DisplayStyle::popover, true, true);
        QTRY_VERIFY_WITH_TIMEOUT(presenter().panel() && presenter().panel()->isVisible(), patience);
        presenter().hidePanels(false);

        runtime_->memory().trimCaches(true, "3-minute UI idle timeout");
        QVERIFY(!presenter().panel());
        QVERIFY(!presenter().spotlightPanel());
        QVERIFY(!runtime_->panels().spotlightModel());
        QVERIFY(presenter().inlinePanel());
        QVERIFY(runtime_->panels().compactModel());
        QVERIFY(!runtime_->panels().previewWindow());

        runtime_->defaults().set(style, QStringLiteral("spotlight"));
        presenter().showPanel(false, false);
        QTRY_VERIFY_WITH_TIMEOUT(
            presenter().spotlightPanel() && presenter().spotlightPanel()->isVisible(), patience);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const auto items = runtime_->panels().spotlightModel()->filteredItems();
                return !items.empty() && items.front().text == text;
            }(),
            patience);
        presenter().hidePanels(false);

        presenter().showPanel(DisplayStyle::popover, true, true);
        QTRY_VERIFY_WITH_TIMEOUT(presenter().panel() && presenter().panel()->isVisible(), patience);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const auto* list = presenter().panel()->findChild<PopoverHistoryList*>();
                return list && list->shownCount() > 0 && list->rows().front().text == text &&
                       !list->builtRows().empty();
            }(),
            patience);
        presenter().hidePanels(false);
        runtime_->defaults().remove(style);
    }

    void updateEntrySaysWhyItIsDisabled() {
        StatusItem* item = runtime_->delegate().statusItem();
        QVERIFY(item);
        QAction* entry = nullptr;
        for (QAction* action : item->menu().actions())
            if (action->text().startsWith(QStringLiteral("Check for Updates")))
                entry = action;
        QVERIFY(entry);
        if (entry->isEnabled())
            QSKIP("this build reads a release feed");
        QCOMPARE(entry->text(), QStringLiteral("Check for Updates… (not available in this build)"));
    }

    // A row's "Open in Text Editor" when the text editor will not start: the popover closes and a
    // toast tells why nothing opened; the note waits on the clipboard.
    void openNotesWithoutAWorkingEditorSaysSoInAToast() {
        const std::string note = "Shopping\n- milk\n- bread\n- eggs\n- coffee ☕\n- тетрадь";
        const ClipboardItem item = addText(note);
        showPopover();
        QAbstractButton* chip = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (auto* button : presenter().panel()->findChildren<QAbstractButton*>())
                    if (button->text() == QStringLiteral("Open in Text Editor") &&
                        button->isVisible())
                        chip = button;
                return chip != nullptr;
            }(),
            patience);
        chip->click();
        QTRY_COMPARE_WITH_TIMEOUT(runtime_->toasts().model().message.get(),
                                  DirectActionHandler::noTextEditorMessage, patience);
        QVERIFY(!popoverVisible());
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::clipboard()->text(), QString::fromStdString(note),
                                  patience);
        environment().store.deleteItem(item);
    }

    void tagsTabOpensItsMenu() {
        addText("tag me");
        showPopover();
        auto* bar = inPopover<CategoryBar>();
        QVERIFY(bar);
        QToolButton* tags = bar->tab(ItemCategory::tags);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4),
                                tags->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(tags, &event);
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget(), patience);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QVERIFY(!menu->actions().isEmpty());
        menu->close();
    }

    // The presenter schedules a trim when the panels hide; showing one drops it again.
    // The spotlight's Ctrl+, reaches the settings window the shell builds.
    void spotlightOpensTheSettingsWindow() {
        presenter().showPanel(DisplayStyle::spotlight, false, false);
        PopoverPanel* panel = presenter().spotlightPanel();
        QVERIFY(panel);
        QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), patience);
        QWidget* field = panel->focusWidget() ? panel->focusWidget() : panel;
        QTest::keyClick(field, Qt::Key_Comma, Qt::ControlModifier);
        QWidget* window = runtime_->settings().controller().window();
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), patience);
        window->close();
        presenter().hidePanels(false);
    }

    void showingAPanelCancelsThePendingIdleTrim() {
        showPopover();
        presenter().hidePanels(false);
        QVERIFY(runtime_->memory().hasPendingIdleTrim());
        showPopover();
        QVERIFY(!runtime_->memory().hasPendingIdleTrim());
    }

    void cancelBannerFollowsTheStackWhileThePopoverIsOpen() {
        const ClipboardItem first = addText("first");
        const ClipboardItem second = addText("second");
        QCOMPARE(second.text, std::optional<std::string>("second"));
        showPopover();
        auto* banner = inPopover<StackCancelBanner>();
        QVERIFY(banner);
        environment().pasteStack.start({first, second}, false);
        QVERIFY(model().state().stackActive);
        QCOMPARE(model().state().stackPosition, 1);
        QCOMPARE(model().state().stackTotal, 2);
        QVERIFY(banner->text().contains(QStringLiteral("1")));
        // Cancelled elsewhere (the heads-up panel's close button): the open popover follows.
        runtime_->stackHUD()->cancel();
        QVERIFY(!model().state().stackActive);
    }

    void headsUpRowsShowTheImageThumbnail() {
        environment().store.addImage(
            [] {
                const QByteArray png = pngBytes(Qt::blue);
                return ImageData(png.begin(), png.end());
            }(),
            std::string("org.example.paint"), std::string("Paint"), std::nullopt,
            std::string("8×6"));
        QTRY_VERIFY_WITH_TIMEOUT(environment().store.items.get().front().kind == ItemKind::image,
                                 patience);
        const ClipboardItem image = environment().store.items.get().front();
        const ClipboardItem text = addText("after the image");
        environment().pasteStack.start({text, image}, false);
        QWidget* panel = runtime_->stackHUD()->panel();
        QVERIFY(panel);
        auto* view = findWidget<PasteStackHUDView>(panel);
        QVERIFY(view);
        const auto path =
            view->services().imagePath ? view->services().imagePath(image) : std::nullopt;
        QVERIFY(path);
        QVERIFY(std::filesystem::exists(path->toStdString()));
        const auto url = PasteStackHUDView::thumbnailURL(image, path);
        QVERIFY(url);
        QVERIFY(view->services().thumbnail);
        QTRY_VERIFY_WITH_TIMEOUT(!view->services().thumbnail(*url, 22).isNull(), patience);
        runtime_->stackHUD()->cancel();
    }

    // An image held while its folder refused it has no file for the heads-up row yet; once the
    // file is written the row's placeholder gives way to the thumbnail.
    void headsUpRowOfAHeldImageShowsItsThumbnailOnceTheFileIsWritten() {
        const std::filesystem::path images = environment().store.rootDirectory() / "images";
        const std::filesystem::path away = home_ / "images.away";
        std::filesystem::rename(images, away);
        std::ofstream(images) << "not a folder";
        const QByteArray png = pngBytes(Qt::magenta);
        QVERIFY(environment().store.addImage(ImageData(png.begin(), png.end()),
                                             std::string("org.example.paint"), std::string("Paint"),
                                             std::nullopt, std::nullopt));
        const ClipboardItem image = environment().store.items.get().front();
        QVERIFY(environment().store.heldImage(image.id));
        environment().pasteStack.start({image}, false);
        auto* view = findWidget<PasteStackHUDView>(runtime_->stackHUD()->panel());
        QVERIFY(view && view->services().imagePath && view->services().thumbnail);
        const auto url = PasteStackHUDView::thumbnailURL(image, view->services().imagePath(image));
        QVERIFY(url);
        QVERIFY(view->services().thumbnail(*url, 22).isNull());

        std::filesystem::remove(images);
        std::filesystem::rename(away, images);
        environment().store.retryPendingWrites();
        QTRY_VERIFY_WITH_TIMEOUT(!environment().store.heldImage(image.id), patience);
        QTRY_VERIFY_WITH_TIMEOUT(!view->services().thumbnail(*url, 22).isNull(), patience);
        runtime_->stackHUD()->cancel();
    }

    // Onboarding hides the panels, and its folder card grants the folder for real: the card says
    // so, and a screenshot saved there afterwards is recorded.
    void onboardingHidesThePanelsAndGrantsTheScreenshotFolder() {
        const std::filesystem::path folder = home_ / "Shots";
        std::filesystem::create_directories(folder);
        showPopover();
        runtime_->defaults().set(QStringLiteral("hasCompletedOnboarding"), false);
        runtime_->delegate().showOnboardingIfNeeded();
        // The launch's own delayed check may still come (a busy machine reaches this test within
        // its 0.2 s): with the guide marked done again it leaves the open window on its page.
        runtime_->defaults().set(QStringLiteral("hasCompletedOnboarding"), true);
        OnboardingWindowController* onboarding = runtime_->onboardingWindow();
        QVERIFY(onboarding && onboarding->window());
        QVERIFY(!popoverVisible());

        onboarding->flow()->primary();
        onboarding->flow()->primary();
        QCOMPARE(onboarding->flow()->currentStep.get(), OnboardingStep::permissions);
        auto card = [&] {
            return onboarding->view()->page()->findChild<OnboardingPermissionCard*>(
                "screenshotFolderCard");
        };
        QVERIFY(card() && !card()->looksGranted() && card()->actionButton());
        // The folder chooser is the desktop's modal dialog: answer it once it is up.
        const QString chosen = QString::fromStdString(folder.string());
        QTimer answer;
        answer.setInterval(20);
        connect(&answer, &QTimer::timeout, this, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                answer.stop();
                dialog->setDirectory(chosen);
                dialog->selectFile(chosen);
                QMetaObject::invokeMethod(dialog, "accept"); // the dialog's own Choose
            }
        });
        answer.start();
        card()->actionButton()->click();
        QVERIFY(!answer.isActive());
        QVERIFY(environment().screenshotFolder.hasAccess.get());
        QTRY_VERIFY_WITH_TIMEOUT(card() && card()->looksGranted() && card()->badge(), patience);

        const std::filesystem::path shot = folder / "Screenshot 2024-05-01 at 10.00.00.png";
        const QByteArray png = pngBytes(Qt::green);
        QFile file(QString::fromStdString(shot.string()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(png);
        file.close();
        const auto recorded = [&] {
            const auto& items = environment().store.items.get();
            return !items.empty() &&
                   items.front().originalPath == std::optional<std::string>(shot.string());
        };
        QTRY_VERIFY_WITH_TIMEOUT(recorded(), patience);
        onboarding->window()->close();
    }

    // The General page shows the version the build was made with; the Privacy page's policy
    // link, like "Send Feedback…" and both update controls, is disabled with its reason when the
    // build names no address.
    void settingsShowTheBuildsVersionAndItsMissingAddresses() {
        storeSettingsTab(runtime_->defaults(), SettingsTab::general);
        runtime_->settings().show();
        QWidget* window = runtime_->settings().controller().window();
        QVERIFY(window);
        auto* version = window->findChild<QLabel*>(QStringLiteral("versionLine"));
        QVERIFY(version);
        QCOMPARE(version->text(), QStringLiteral("Version " TANDLE_PROJECT_VERSION " (1)"));
        auto* feedback = window->findChild<QPushButton*>(QStringLiteral("sendFeedback"));
        auto* policy = window->findChild<QPushButton*>(QStringLiteral("policyLink"));
        QVERIFY(feedback && policy);
        QCOMPARE(feedback->isEnabled(), !SettingsRuntime::buildSupportPage().isEmpty());
        QCOMPARE(policy->isEnabled(), !SettingsRuntime::buildPrivacyPolicy().isEmpty());
        QCOMPARE(policy->toolTip().isEmpty(), policy->isEnabled());
        auto* automatic = window->findChild<QCheckBox*>(QStringLiteral("automaticUpdates"));
        auto* check = window->findChild<QPushButton*>(QStringLiteral("checkForUpdates"));
        QVERIFY(automatic && check);
        const bool feed = UpdaterManager::isUsableFeed(UpdaterManager::buildFeedAddress());
        QCOMPARE(automatic->isEnabled(), feed);
        QCOMPARE(automatic->isChecked(), feed);
        QCOMPARE(automatic->toolTip().isEmpty(), feed);
        QCOMPARE(check->toolTip(), automatic->toolTip());
        if (!feed)
            QTRY_VERIFY(!check->isEnabled());
        window->close();
    }

    // A search past a long text is read on another thread. Keys pressed before its page lands
    // wait for it in the program's own panel: the arrow highlights the row found, and the delete
    // takes that row, not the newest one shown before the search.
    void keysPressedBeforeASearchReadApartActOnItsRows() {
        const ClipboardItem found = addText("note c");
        const ClipboardItem longText = addText(std::string(3'000'000, 'x') + " note zte c");
        const auto file = environment().store.rootDirectory() / "history.sqlite3";
        // Its row is written apart; the search reads the file.
        QTRY_COMPARE_WITH_TIMEOUT(rowsWithId(file, longText.id), 1, patience);
        showPopover();
        PopoverPanel* panel = presenter().panel();
        QVERIFY(QTest::qWaitForWindowActive(panel));
        QWindow* window = panel->windowHandle();
        for (const QChar c : QStringLiteral("note c"))
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
        QVERIFY(environment().store.isSearchingApart());
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Backspace, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_Backspace, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!environment().store.item(found.id), patience);
        const auto kept = environment().store.item(longText.id);
        QVERIFY(kept);
        environment().store.deleteItem(*kept);
        presenter().hidePanels(false);
    }

    // The spotlight searches after a pause in typing. An arrow and a delete pressed at once after
    // the query wait for its list in the program's own panel: they take the query's second row,
    // and nothing when the query lists nothing, never the second row shown before the query.
    void spotlightKeysTypedBeforeItsSearchActOnTheQuerysRows_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("deletesTheOlderMatch");
        QTest::newRow("two rows match") << "qzx held" << true;
        QTest::newRow("nothing matches") << "qzx none" << false;
    }
    void spotlightKeysTypedBeforeItsSearchActOnTheQuerysRows() {
        QFETCH(QString, query);
        QFETCH(bool, deletesTheOlderMatch);
        const ClipboardItem olderMatch = addText("qzx held one");
        const ClipboardItem other = addText("unrelated spotlight row");
        const ClipboardItem newerMatch = addText("qzx held two");
        const ClipboardItem newest = addText("unrelated newest row");
        runtime_->defaults().set(QStringLiteral("displayStyle"), QStringLiteral("spotlight"));
        presenter().showPanel(false, false);
        PopoverPanel* panel = presenter().spotlightPanel();
        QVERIFY(panel);
        QVERIFY(QTest::qWaitForWindowActive(panel));
        SpotlightHUDModel* model = runtime_->panels().spotlightModel();
        QVERIFY(model);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const auto& rows = model->state().displayedItems;
                return rows.size() >= 4 && rows[0].id == newest.id && rows[1].id == newerMatch.id &&
                       qobject_cast<QLineEdit*>(panel->focusWidget());
            }(),
            patience);

        QWindow* window = panel->windowHandle();
        for (const QChar c : query)
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Backspace, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!panel->hasKeysWaiting(), patience);
        QVERIFY(environment().store.item(newerMatch.id));
        QCOMPARE(!environment().store.item(olderMatch.id), deletesTheOlderMatch);

        QTest::keyClick(window, Qt::Key_Escape); // the query goes
        QTRY_VERIFY_WITH_TIMEOUT(model->state().searchQuery.empty(), patience);
        presenter().hidePanels(false);
        runtime_->defaults().remove(QStringLiteral("displayStyle"));
        for (const ClipboardItem& item : {olderMatch, other, newerMatch, newest})
            if (const auto kept = environment().store.item(item.id))
                environment().store.deleteItem(*kept);
    }

    // Keys typed into the popover's or the dock's field are drawn before their search: none runs
    // inside the key presses, and the burst is searched once. An arrow pressed at once after
    // them waits for that list in the program's own panel, and highlights the query's row.
    void keysTypedIntoAFieldAreSearchedOnceAfterThem_data() {
        QTest::addColumn<QString>("style");
        QTest::newRow("popover") << "popover";
        QTest::newRow("side dock") << "sidePanel";
    }
    void keysTypedIntoAFieldAreSearchedOnceAfterThem() {
        QFETCH(QString, style);
        const ClipboardItem olderMatch = addText("qzy-held one");
        const ClipboardItem other = addText("unrelated row");
        const ClipboardItem newerMatch = addText("qzy-held two");
        const ClipboardItem newest = addText("unrelated newest row");
        runtime_->defaults().set(QStringLiteral("displayStyle"), style);
        presenter().showPanel(false, false);
        PopoverPanel* panel =
            style == QStringLiteral("popover") ? presenter().panel() : presenter().sidePanel();
        QVERIFY(panel);
        QVERIFY(QTest::qWaitForWindowActive(panel));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QLineEdit*>(panel->focusWidget()), patience);
        auto* field = qobject_cast<QLineEdit*>(panel->focusWidget());

        const HistoryStore& store = environment().store;
        const auto pagesBefore = store.pageQueryCount();
        // The keys as a busy main thread meets them: one after the other, no turn in between.
        const QString query = QStringLiteral("qzy-held");
        for (const QChar c : query)
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent key(type, Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c));
                QApplication::sendEvent(field, &key);
            }
        QCOMPARE(field->text(), query);
        QCOMPARE(store.pageQueryCount(), pagesBefore);
        QWindow* window = panel->windowHandle();
        QTest::keyClick(window, Qt::Key_Down);
        QTRY_VERIFY_WITH_TIMEOUT(!panel->hasKeysWaiting(), patience);
        QCOMPARE(store.pageQueryCount(), pagesBefore + 1);
        if (style == QStringLiteral("popover")) {
            QCOMPARE(model().state().selectedID, std::optional<Uuid>(newerMatch.id));
        } else {
            SidePanelModel* dock = runtime_->panels().sidePanelModel();
            QVERIFY(dock);
            const std::vector<ClipboardItem> rows = dock->displayedItems();
            QCOMPARE(rows.size(), std::size_t(2));
            QCOMPARE(rows[std::size_t(dock->state().selectedIndex)].id, olderMatch.id);
        }

        QTest::keyClick(window, Qt::Key_Escape); // the query goes
        presenter().hidePanels(false);
        runtime_->defaults().remove(QStringLiteral("displayStyle"));
        model().update([](PopoverState& s) { s.query.clear(); });
        for (const ClipboardItem& item : {olderMatch, other, newerMatch, newest})
            if (const auto kept = environment().store.item(item.id))
                environment().store.deleteItem(*kept);
    }

    // A letter under 50,000 combining accents and " tail" is six characters: the popover lists
    // it whole, as copied and as a search reads it back from the history file.
    void aCharacterOfManyMarksIsListedWhole() {
        std::string text = "a";
        for (int i = 0; i < 50'000; ++i)
            text += "\u0301";
        text += " tail";
        const ClipboardItem added = addText(text);
        QVERIFY(added.text == text);
        QVERIFY(!added.isTextTruncated);
        const auto file = environment().store.rootDirectory() / "history.sqlite3";
        QTRY_COMPARE_WITH_TIMEOUT(rowsWithId(file, added.id), 1, patience);
        showPopover();
        model().update([](PopoverState& s) { s.query = "tail"; });
        QTRY_VERIFY_WITH_TIMEOUT(!model().displayItems().empty() &&
                                     model().displayItems().front().id == added.id,
                                 patience);
        const ClipboardItem listed = model().displayItems().front();
        QCOMPARE(listed.text.value_or("").size(), text.size());
        QVERIFY(listed.text == text);
        QVERIFY(!listed.isTextTruncated);
        model().update([](PopoverState& s) { s.query.clear(); });
        environment().store.deleteItem(added);
        presenter().hidePanels(false);
    }

    // The Storage page on the program's own store, executor, alerts and toast: it measures the
    // real history folder, and Return in the clear-all alert clears it.
    void storagePageMeasuresAndClearsTheRealHistory() {
        addText("kept until the clearing");
        addText("also until the clearing");
        std::int64_t images = 0;
        const auto folder = environment().store.rootDirectory() / "images";
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            images += entry.is_regular_file();
        storeSettingsTab(runtime_->defaults(), SettingsTab::storage);
        runtime_->settings().show();
        QWidget* window = runtime_->settings().controller().window();
        auto* page = findWidget<StorageTab>(window);
        QVERIFY(page && page->isVisible());
        const std::int64_t total = environment().store.totalCount();
        QVERIFY(total >= 2);
        QTRY_COMPARE_WITH_TIMEOUT(page->model().breakdown.get().entryCount, total, patience);
        QCOMPARE(page->model().breakdown.get().imageCount, images);
        QVERIFY(page->model().breakdown.get().databaseBytes > 0);

        QTimer::singleShot(0, this, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                QTest::keyClick(box, Qt::Key_Return);
        });
        page->clearAllButton().click();
        QCOMPARE(environment().store.totalCount(), 0);
        QCOMPARE(runtime_->toasts().model().message.get(),
                 QString::fromLatin1(StorageModel::clearedAllToast));
        QTRY_COMPARE_WITH_TIMEOUT(page->model().breakdown.get().entryCount, 0, patience);
        QCOMPARE(page->model().breakdown.get().imageCount, 0);
        window->close();
    }

    // Last, as the program ends after its event loop: the history closes, then the runtime goes.
    // A read for an answer still under way (a paste's) stops at its next piece instead of being
    // waited for whole; a history write asked for before the end is in the file.
    void endStopsAReadForAnAnswerAndStillWritesTheHistory() {
        const ClipboardItem kept = addText("written before the end");
        const auto file = environment().store.rootDirectory() / "history.sqlite3";
        Executor& executor = runtime_->executor();
        std::atomic<bool> begun{false};
        std::atomic<bool> sawTheEnd{false};
        executor.runForAnswer(TaskPriority::userInitiated, "the read of a large text", [&] {
            begun = true;
            // Its pieces ask whether the end has begun; a deadline keeps a fault from hanging.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!executor.isEnding() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            sawTheEnd = executor.isEnding();
        });
        QTRY_VERIFY_WITH_TIMEOUT(begun, patience);
        presenter().hidePanels(false);
        AppEnvironment::closeShared();
        runtime_.reset();
        QVERIFY(sawTheEnd);
        QCOMPARE(rowsWithId(file, kept.id), 1);
    }
};

static int runAppDelegateRuntimeTest(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    AppDelegateRuntimeTest test;
    return QTest::qExec(&test, argc, argv);
}

TANDLE_TEST_MAIN(AppDelegateRuntimeTest, runAppDelegateRuntimeTest);

#include "AppDelegateRuntimeTest.moc"
