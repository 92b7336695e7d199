/*
 * Drives the Storage settings page over a real history store and checks what it measures, shows
 * and clears. The fixture's executor runs work when a test tells it to: a test makes a request,
 * looks at the queues, then drains them or advances the time so that results land in the model's
 * breakdown. Alerts are answered from a script, so the answer must be queued before the click that
 * asks. Toasts and clean-up calls are recorded instead of being shown or run. One test uses the
 * real message box instead, and another finds the page inside the settings window.
 */
#include "tandle/settings/StorageTab.h"
#include "SettingsTestServices.h"
#include "core/store/HistoryStore.h"
#include "support/QtTestRegistry.h"
#include "support/ScriptedDialogs.h"
#include "support/StoreFixture.h"
#include "tandle/platform/DefaultsKeys.h"
#include "tandle/settings/SettingsModel.h"
#include "tandle/settings/SettingsView.h"
#include "tandle/settings/StorageDonutChart.h"
#include "tandle/settings/StorageLegendRow.h"
#include "tandle/settings/StorageModel.h"
#include "tandle/settings/StorageTexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <fstream>

using namespace tandle;
namespace fs = std::filesystem;

namespace {

// Eight bytes of PNG signature and three of the seed make 11 bytes, so two images measure 22 in
// the breakdown. Different seeds give different bytes and so different hashes.
const ImageData pngBytes(std::uint8_t seed) {
    // The store only hashes and writes the bytes.
    return ImageData{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', seed, seed, seed};
}

// The Storage page over a real store in a temp folder, scripted alerts and recorded toasts
// and clean-ups.
struct StorageTabFixture : test::StoreFixture {
    test::ScriptedDialogs dialogs;
    QStringList toasts;
    int cleanups = 0;
    // Null until open() or a test builds the page, so model() may be called only after that.
    // Declared last, it is destroyed first, before the dialogs and the store and executor that its
    // services are made from.
    std::unique_ptr<StorageTab> tab;

    // Draining after the load keeps work it may have queued out of the pending counts that tests
    // check later.
    StorageTabFixture() {
        store.load();
        executor.drain();
    }

    // Both callbacks hold this fixture's address, so the fixture must stay in place for as long as
    // the page lives.
    StorageServices services() {
        return StorageServices{store, executor, dialogs,
                               [this](const QString& message, double seconds) {
                                   // Message and duration go into one string, so a single
                                   // comparison checks both: 2.5 seconds ends in "(2.5 s)" and 2.0
                                   // in "(2 s)".
                                   toasts << QStringLiteral("%1 (%2 s)").arg(message).arg(seconds);
                               },
                               [this] { ++cleanups; }};
    }
    // Showing the page starts a scan and the drain lets its result land, so the caller gets a page
    // that has already measured.
    StorageTab& open() {
        tab = std::make_unique<StorageTab>(services(), *defaults);
        tab->show();
        executor.drain();
        return *tab;
    }
    StorageModel& model() { return tab->model(); }

    // The clock moves first, so that no two items share a time and the newest-first order that
    // newest() and texts() rely on is definite.
    void addText(const std::string& text) {
        clock.advance(1);
        store.addText(text, std::string("org.example.editor"), std::string("Editor"));
    }
    void addImage(std::uint8_t seed) {
        clock.advance(1);
        store.addImage(pngBytes(seed), std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    }
    // Needs at least one item, since front() of an empty list is undefined. Use the reference at
    // once, before another change to the store's list.
    const ClipboardItem& newest() { return store.items.get().front(); }

    // Starred "starred", tagged "tagged", plain "one", plain image: two unprotected.
    void fillMixedHistory() {
        addText("starred");
        // newest() means the item just added, so the star, and the tag further down, must be set
        // before the next copy.
        store.toggleFavorite(newest());
        const CustomTag tag = store.createFolder("Work");
        addText("tagged");
        store.setItemFolder(newest(), tag.id);
        addText("one");
        addImage(1);
        executor.drain();
    }
    // Newest first, with a placeholder for an item that has no text.
    std::vector<std::string> texts() {
        std::vector<std::string> result;
        for (const ClipboardItem& item : store.items.get())
            result.push_back(item.text.value_or("<image>"));
        return result;
    }
    fs::path images() const { return historyFolder() / "images"; }
    // Counts every entry without looking at its name, so a leftover of any kind shows. Throws if
    // the folder does not exist.
    std::size_t imageFiles() const {
        std::size_t n = 0;
        for (auto it = fs::directory_iterator(images()); it != fs::directory_iterator(); ++it)
            ++n;
        return n;
    }
};

} // namespace

// Qt Test runs each private slot as a test, and once per row where a slot of the same name ending
// in _data supplies rows. The fixture is a local of each test that uses one, so nothing carries
// over through it.
class StorageTabTest : public QObject {
    Q_OBJECT

private slots:
    void startsAtZeroAndFillsInAfterTheScan() {
        StorageTabFixture f;
        f.fillMixedHistory();
        // The fifth entry, after three texts and one image. It is not drained before the page is
        // shown, yet the scan must count it.
        f.addImage(2);
        // The temporary stream closes at the end of this statement, so the seven bytes are on disk
        // before the scan and make up the whole metadata size.
        std::ofstream(f.historyFolder() / "notes.json") << "1234567";
        // Built by hand because open() would show and drain at once, and the zeros before the
        // first scan could not be seen.
        f.tab = std::make_unique<StorageTab>(f.services(), *f.defaults);
        QCOMPARE(f.model().breakdown.get(), StorageBreakdown{});
        QCOMPARE(f.tab->entryCountText(), QStringLiteral("0 entries"));

        f.tab->show(); // coming on screen measures
        QVERIFY(f.model().isScanning());
        f.executor.drain();
        const StorageBreakdown b = f.model().breakdown.get();
        QCOMPARE(b.entryCount, 5);
        QCOMPARE(b.textCount, 3);
        QCOMPARE(b.tagCount, 1);
        QCOMPARE(b.imageCount, 2);
        QCOMPARE(b.imageBytes, 22);
        QVERIFY(b.databaseBytes > 0); // history.sqlite3 and its log
        QCOMPARE(b.metadataBytes, 7);

        QCOMPARE(f.tab->entryCountText(), QStringLiteral("5 entries"));
        const auto& legend = f.tab->legend();
        QCOMPARE(legend[0]->title(), QStringLiteral("Images & Screenshots"));
        QCOMPARE(legend[0]->count(), QStringLiteral("2 files"));
        QCOMPARE(legend[1]->title(), QStringLiteral("Text & Snippets"));
        QCOMPARE(legend[1]->count(), QStringLiteral("3 items"));
        QCOMPARE(legend[2]->title(), QStringLiteral("Tags & Metadata"));
        QCOMPARE(legend[2]->count(), QStringLiteral("1 tag"));
        QCOMPARE(legend[2]->size(), QStringLiteral("7 bytes"));
        // The size of the database is not fixed, so the expected share is worked out from the
        // measured bytes and not written as a number.
        QCOMPARE(legend[1]->percent(), storage_texts::percentText(b.databaseBytes, b.totalBytes()));
        QCOMPARE(f.tab->chart().breakdown(), b);
    }

    // A history set aside beside the open one (a copy put in its place, a damaged file) is no
    // part of the history the page measures.
    void filesSetAsideBesideTheHistoryAreNotMeasured() {
        StorageTabFixture f;
        f.fillMixedHistory();
        f.open();
        const StorageBreakdown before = f.model().breakdown.get();
        QVERIFY(before.databaseBytes > 0);
        // Each file holds 200,000 bytes, so counting even one of them would visibly move a figure.
        for (const char* name : {"history.sqlite3.replacement-20261217-054909",
                                 "history.sqlite3.unusable-20261217-054909",
                                 "history.sqlite3.unusable-20261217-054909-wal"})
            std::ofstream(f.historyFolder() / name) << std::string(200'000, 'x');
        // The files were written behind the store's back, so the test asks for the scan itself.
        f.model().refreshStorageBreakdown();
        f.executor.drain();
        const StorageBreakdown after = f.model().breakdown.get();
        QCOMPARE(after.databaseBytes, before.databaseBytes);
        QCOMPARE(after.metadataBytes, before.metadataBytes);
        QCOMPARE(after.totalBytes(), before.totalBytes());
    }

    // A request made while a scan runs waits for it, then runs once more with fresh counts.
    void theLatestRequestHasTheLastWord() {
        StorageTabFixture f;
        f.open();
        f.addText("first");
        // Finishes the copy's own work. The refresh that the copy causes stays among the delayed
        // work, which drain() leaves alone, so the background work counted next comes from the
        // explicit request.
        f.executor.drain();
        f.model().refreshStorageBreakdown();
        // The scan, nothing to wait for; and the writer's look for another program's changes,
        // which the count asks for before it trusts what it counted last.
        QCOMPARE(f.executor.pendingBackground(), std::size_t(2));
        // Copied after the running scan was asked for: its result must still say 1, and only the
        // repeat may say 2.
        f.addText("second");
        f.model().refreshStorageBreakdown();
        f.model().refreshStorageBreakdown();
        // The scan, and the history writer's turn for the copy: no second scan yet.
        QCOMPARE(f.executor.pendingBackground(), std::size_t(2));
        // Background and main work are run apart because drain() would go on to run the repeat as
        // well and hide the first result.
        f.executor.runBackground();
        f.executor.runMain(); // the first result lands and starts the waiting one
        QCOMPARE(f.model().breakdown.get().entryCount, 1);
        QVERIFY(f.model().isScanning());
        f.executor.drain();
        QCOMPARE(f.model().breakdown.get().entryCount, 2);
        QVERIFY(!f.model().isScanning());
        QCOMPARE(f.executor.pendingBackground(), std::size_t(0));
    }

    // A burst of publications while the page is on screen costs one scan.
    void aBurstOfChangesIsMeasuredOnce() {
        StorageTabFixture f;
        f.open();
        for (int i = 0; i < 50; ++i)
            f.addText("burst " + std::to_string(i));
        f.executor.drain();
        // One delayed refresh stands for all 50 copies. No scan is queued yet, and the page still
        // shows the 0 it measured on opening.
        QCOMPARE(f.executor.pendingDelayed(), std::size_t(1));
        QCOMPARE(f.executor.pendingBackground(), std::size_t(0));
        QCOMPARE(f.model().breakdown.get().entryCount, 0);
        // Advancing the time also runs the scan that the due refresh starts, so the new count is
        // there without another drain().
        f.executor.advance(StorageModel::gatherSeconds);
        QCOMPARE(f.model().breakdown.get().entryCount, 50);
        QCOMPARE(f.model().breakdown.get().textCount, 50);

        // Tags are publications too.
        f.store.createFolder("Later");
        f.executor.advance(StorageModel::gatherSeconds);
        QCOMPARE(f.model().breakdown.get().tagCount, 1);

        // Off screen the page stops following the store: no refresh is gathered, nothing is
        // measured.
        f.tab->hide();
        f.addText("hidden");
        f.executor.drain();
        f.executor.advance(StorageModel::gatherSeconds);
        QCOMPARE(f.executor.pendingBackground(), std::size_t(0));
        // The store holds 51 entries by now, while the hidden page keeps its last figure.
        QCOMPARE(f.model().breakdown.get().entryCount, 50);
    }

    // The window closes while a scan is out: its result is dropped.
    void aScanOutlivingItsPageIsHarmless() {
        StorageTabFixture f;
        f.open();
        f.model().refreshStorageBreakdown();
        // This change leads to a gathered refresh, so the page leaves both a scan and delayed work
        // behind when it goes.
        f.addText("pending");
        f.tab.reset();
        // Asking for more than zero keeps the test from passing merely because nothing was left to
        // run.
        QVERIFY(f.executor.drain() > 0);                 // the scan's result finds no page
        f.executor.advance(StorageModel::gatherSeconds); // nor does the gathered refresh
        QCOMPARE(f.executor.pendingBackground(), std::size_t(0));
        QCOMPARE(f.executor.pendingDelayed(), std::size_t(0));
    }

    // Two items are unprotected when the alert is built, the text "one" and the image, so it names
    // 2. A third is copied while the alert is up, so the toast says 3: the alert counts at the
    // asking, the toast at the clearing.
    void clearingRegularHistoryKeepsStarredAndTagged() {
        StorageTabFixture f;
        f.fillMixedHistory();
        QCOMPARE(f.imageFiles(), std::size_t(1));
        f.open();
        QVERIFY(f.tab->clearRegularButton().isEnabled());
        f.dialogs.answerNext(0);
        f.dialogs.whileShown = [&](const Alert&) {
            // Copied after the count: cleared too.
            f.addText("copied meanwhile");
        };
        // The click returns after the alert is answered and the store's list cleared, so the
        // alert, list and toast can be checked without a drain. The image files and the measured
        // figures need one.
        f.tab->clearRegularButton().click();

        QCOMPARE(f.dialogs.asked.size(), std::size_t(1));
        const Alert& alert = f.dialogs.asked.front();
        QCOMPARE(alert.style, Alert::Style::warning);
        QCOMPARE(alert.message, QStringLiteral("Clear History Except Starred & Tagged?"));
        QCOMPARE(alert.informativeText, storage_texts::clearRegularInformativeText(2));
        QCOMPARE(alert.buttons.size(), std::size_t(2));
        QCOMPARE(alert.buttons[0].title, QStringLiteral("Clear Regular History"));
        QVERIFY(alert.buttons[0].destructive);
        QVERIFY(!alert.buttons[0].isDefault);
        QCOMPARE(alert.buttons[1].title, QStringLiteral("Cancel"));
        QVERIFY(alert.buttons[1].isDefault); // Return is the safe answer

        QCOMPARE(f.store.totalCount(), 2);
        QCOMPARE(f.texts(), (std::vector<std::string>{"tagged", "starred"}));
        QCOMPARE(f.toasts, QStringList{"Cleared 3 items; starred and tagged items kept (2.5 s)"});
        // The clearing starts a scan at once, without waiting for the gathering pause that follows
        // other changes.
        QVERIFY(f.model().isScanning());
        // The image files go once the writer has deleted their rows, before the scan measures.
        f.executor.drain();
        QCOMPARE(f.imageFiles(), std::size_t(0));
        QCOMPARE(f.model().breakdown.get().entryCount, 2);
        QCOMPARE(f.model().breakdown.get().imageCount, 0);
        QVERIFY(!f.tab->clearRegularButton().isEnabled());
    }

    void onlyProtectedItemsDisableTheRegularClearing() {
        StorageTabFixture f;
        f.addText("starred");
        f.store.toggleFavorite(f.newest());
        f.open();
        QVERIFY(!f.tab->clearRegularButton().isEnabled());
        QVERIFY(f.tab->clearAllButton().isEnabled());
        // Goes past the disabled button to the model, which must itself refuse to ask when no
        // unprotected item exists.
        f.model().confirmClearRegularHistory();
        QVERIFY(f.dialogs.asked.empty());
        QVERIFY(f.toasts.isEmpty());
    }

    // The answer is the index of the button in the alert: 1 is Cancel, and -1 stands for an alert
    // closed without a button.
    void cancellingChangesNothing_data() {
        QTest::addColumn<bool>("clearAll");
        QTest::addColumn<int>("answer");
        QTest::newRow("regular, Cancel") << false << 1;
        QTest::newRow("regular, closed") << false << -1;
        QTest::newRow("all, Cancel") << true << 1;
        QTest::newRow("all, closed") << true << -1;
    }
    void cancellingChangesNothing() {
        QFETCH(bool, clearAll);
        QFETCH(int, answer);
        StorageTabFixture f;
        f.fillMixedHistory();
        f.open();
        // Taken after open() has drained, so it is a finished measurement and the whole of it must
        // compare equal after the cancelled clearing.
        const StorageBreakdown before = f.model().breakdown.get();
        f.dialogs.answerNext(answer);
        (clearAll ? f.tab->clearAllButton() : f.tab->clearRegularButton()).click();
        QCOMPARE(f.dialogs.asked.size(), std::size_t(1));
        QCOMPARE(f.store.totalCount(), 4);
        QCOMPARE(f.imageFiles(), std::size_t(1));
        QVERIFY(f.toasts.isEmpty());
        QVERIFY(!f.model().isScanning());
        QCOMPARE(f.model().breakdown.get(), before);
    }

    // The starred and the tagged item go too, unlike in the regular clearing. The tag "Work"
    // itself stays, hence one folder and a tag count of 1 beside zero entries.
    void clearingEverythingLeavesOnlyTheTags() {
        StorageTabFixture f;
        f.fillMixedHistory();
        f.open();
        f.dialogs.answerNext(0);
        f.tab->clearAllButton().click();

        const Alert& alert = f.dialogs.asked.front();
        QCOMPARE(alert.style, Alert::Style::critical);
        QCOMPARE(alert.message, QStringLiteral("Clear All Clipboard History & Data?"));
        QVERIFY(alert.informativeText.startsWith(
            QStringLiteral("Are you sure you want to permanently clear all clipboard history")));
        QCOMPARE(alert.buttons[0].title, QStringLiteral("Clear All Data"));
        QVERIFY(alert.buttons[0].destructive);
        QVERIFY(alert.buttons[0].isDefault); // Return clears
        QCOMPARE(alert.buttons[1].title, QStringLiteral("Cancel"));

        QCOMPARE(f.store.totalCount(), 0);
        QVERIFY(f.store.items.get().empty());
        QCOMPARE(f.store.folders.get().size(), std::size_t(1));
        QCOMPARE(f.toasts, QStringList{"All history and data cleared (2 s)"});
        f.executor.drain();
        // Emptying must leave the folder itself in place. This comes first because imageFiles()
        // throws on a missing folder.
        QVERIFY(fs::is_directory(f.images()));
        QCOMPARE(f.imageFiles(), std::size_t(0));
        QCOMPARE(f.model().breakdown.get().entryCount, 0);
        QCOMPARE(f.model().breakdown.get().imageBytes, 0);
        QCOMPARE(f.model().breakdown.get().tagCount, 1);
        // A store opened afresh reads what was saved, so this shows that the rows are gone for
        // good and not just from the list in memory.
        QCOMPARE(f.reopenStore()->totalCount(), 0);
    }

    // The regular clearing stays silent when it has nothing to remove; this one asks and reports
    // even on an empty history.
    void clearingAnEmptyHistoryStillAsks() {
        StorageTabFixture f;
        f.open();
        f.dialogs.answerNext(0);
        f.model().confirmClearAllHistory();
        QCOMPARE(f.dialogs.asked.size(), std::size_t(1));
        QCOMPARE(f.toasts, QStringList{"All history and data cleared (2 s)"});
    }

    // The real alert box: Return cancels the regular clearing and confirms the clear-all.
    void returnInTheRealAlerts_data() {
        QTest::addColumn<bool>("clearAll");
        // The index of the button that Return must press: 1 is Cancel in the regular alert, 0 the
        // clearing button in the other.
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("icon");
        QTest::newRow("regular") << false << 1 << int(QMessageBox::Warning);
        QTest::newRow("all") << true << 0 << int(QMessageBox::Critical);
    }
    void returnInTheRealAlerts() {
        QFETCH(bool, clearAll);
        QFETCH(int, answer);
        QFETCH(int, icon);
        MessageBoxDialogs dialogs;
        // No message box icon has the value -1, so the last comparison fails if the box was never
        // seen.
        int shownIcon = -1;
        // run() blocks until the box is answered, so the key press is queued beforehand and fires
        // from the box's own event loop.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            shownIcon = int(box->icon());
            QTest::keyClick(box, Qt::Key_Return);
        });
        const Alert alert =
            clearAll ? StorageModel::clearAllAlert() : StorageModel::clearRegularAlert(3);
        QCOMPARE(dialogs.run(alert).button, answer);
        QCOMPARE(shownIcon, icon);
    }

    void cleanUpPickerStoresAndCleansAtOnce() {
        StorageTabFixture f;
        f.open();
        QComboBox& picker = f.tab->cleanUpPicker();
        QStringList titles;
        for (int i = 0; i < picker.count(); ++i)
            titles << picker.itemText(i) + "=" + picker.itemData(i).toString();
        QCOMPARE(titles, (QStringList{"Never=never", "After 1 hour=1_hour", "After 1 day=1_day",
                                      "After 1 week=1_week"}));
        QCOMPARE(picker.currentIndex(), 0); // nothing stored reads "never"

        picker.setCurrentIndex(1);
        // Qt sends activated for a user's choice and not for setCurrentIndex(), so the test sends
        // it to stand for the user. Storing the value and the single clean-up must follow from it.
        emit picker.activated(1);
        QCOMPARE(f.defaults->string(defaults::autoCleanupInterval), QStringLiteral("1_hour"));
        QCOMPARE(f.cleanups, 1);

        // A value from elsewhere that names no interval selects no row.
        f.defaults->set(defaults::autoCleanupInterval, QStringLiteral("2_hours"));
        QCOMPARE(picker.currentIndex(), -1);
        f.defaults->set(defaults::autoCleanupInterval, QStringLiteral("1_week"));
        QCOMPARE(picker.currentIndex(), 3);
        // Values set from elsewhere move the picker but run no clean-up, so the count stays at 1.
        QCOMPARE(f.cleanups, 1);
    }

    void screenshotTogglesStartOffAndAreStored() {
        StorageTabFixture f;
        f.open();
        // The check boxes are found by object name, which is the settings key that each one
        // stores.
        auto* afterDrag = f.tab->findChild<QCheckBox*>(defaults::deleteScreenshotAfterPaste);
        auto* onDelete = f.tab->findChild<QCheckBox*>(defaults::deleteScreenshotFileOnDelete);
        QVERIFY(afterDrag && onDelete);
        QCOMPARE(afterDrag->text(), QStringLiteral("Delete after dragging out"));
        QCOMPARE(onDelete->text(),
                 QStringLiteral("Delete screenshot file when removing it from history"));
        QVERIFY(!afterDrag->isChecked());
        QVERIFY(!onDelete->isChecked());
        onDelete->click();
        QVERIFY(f.defaults->boolean(defaults::deleteScreenshotFileOnDelete, false));
        // The box left alone writes nothing; a missing value reads as off.
        QVERIFY(!f.defaults->contains(defaults::deleteScreenshotAfterPaste));

        // Relaunch: the settings file read afresh, a new page.
        f.tab.reset();
        // The page was built on the old settings object, so it must be gone before that object is
        // replaced.
        f.defaults = test::openSettings(f.dir);
        f.open();
        QVERIFY(f.tab->findChild<QCheckBox*>(defaults::deleteScreenshotFileOnDelete)->isChecked());
        QVERIFY(!f.tab->findChild<QCheckBox*>(defaults::deleteScreenshotAfterPaste)->isChecked());
    }

    // The settings window builds the page and measures when the tab is picked.
    void theWindowShowsThePage() {
        StorageTabFixture f;
        f.addText("one");
        test::SettingsTestServices window;
        SettingsModel model(window.services(*f.defaults, f.executor, nullptr, f.services()));
        SettingsView view(model);
        view.show();
        auto* page = view.findChild<StorageTab*>();
        QVERIFY(page);
        QVERIFY(!page->isVisible());
        // Picking the tab makes the page visible, and that alone starts the scan; the test asks
        // for none.
        model.selectTab(SettingsTab::storage);
        QVERIFY(page->isVisible());
        f.executor.drain();
        QCOMPARE(page->model().breakdown.get().entryCount, 1);
        QCOMPARE(page->entryCountText(), QStringLiteral("1 entry"));
    }
};

TANDLE_QTEST_MAIN(StorageTabTest);
#include "StorageTabTest.moc"
