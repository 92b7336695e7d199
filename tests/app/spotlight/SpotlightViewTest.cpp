#include "SpotlightFixture.h"
#include "support/PaintLog.h"
#include "support/QtTestRegistry.h"
#include "support/ReadCountingVfs.h"
#include "tandle/presentation/PopoverPanel.h"
#include "tandle/presentation/WindowDragHandle.h"
#include "tandle/spotlight/SpotlightFilterBar.h"
#include "tandle/spotlight/SpotlightFooter.h"
#include "tandle/spotlight/SpotlightHUDController.h"
#include "tandle/spotlight/SpotlightHUDView.h"
#include "tandle/spotlight/SpotlightResultList.h"
#include "tandle/spotlight/SpotlightResultModel.h"
#include "tandle/spotlight/SpotlightSearchField.h"
#include "tandle/system/ThumbnailCache.h"

#include <QApplication>
#include <QCursor>
#include <QHash>
#include <QMenu>
#include <QPaintEvent>
#include <QRegion>
#include <QTest>

#include <filesystem>

using namespace tandle;
using tandle::test::SpotlightFixture;
namespace layout = tandle::spotlight_layout;

namespace {

// The real view in its real panel, shown and key; keys come as the window system delivers them,
// to the panel's window, and reach the focused search field.
struct ShownPanel {
    SpotlightFixture f;
    PopoverPanel panel{layout::panelSize, layout::cornerRadius, *f.defaults};
    SpotlightHUDView* view = new SpotlightHUDView(f.model, f.controller, ThumbnailCache::shared());
    bool shownAndKey = false;

    ShownPanel() {
        panel.setContentView(view);
        panel.makeKeyAndOrderFront();
        shownAndKey = QTest::qWaitForWindowActive(&panel);
        settle();
        f.services.log.clear();
    }
    // The main queue's turn, then the events it caused.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            f.executor.runMain();
            QCoreApplication::processEvents();
        }
    }
    SpotlightSearchField& field() { return view->searchField(); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(panel.windowHandle(), key, modifiers);
        settle();
    }
    void type(const QString& text) {
        QTest::sendKeyEvent(QTest::Click, panel.windowHandle(), Qt::Key_unknown, text,
                            Qt::NoModifier);
        settle();
    }
};

} // namespace

// The panel's layout and real key presses in its search field.
class SpotlightViewTest : public QObject {
    Q_OBJECT

private slots:
    void theLayout() {
        ShownPanel p;
        SpotlightHUDView& v = *p.view;
        QCOMPARE(v.size(), QSize(840, 540));
        QCOMPARE(v.grip().height(), 10);
        QCOMPARE(v.grip().y(), 6);
        QCOMPARE(v.grip().width(), 840);
        QCOMPARE(v.leadingDragStrip().geometry(), QRect(0, 0, 6, 540));
        QCOMPARE(v.trailingDragStrip().geometry(), QRect(834, 0, 6, 540));
        QCOMPARE(v.list().width(), 320);
        QVERIFY(v.list().isVisible() && v.rightPane().isVisible() && v.footer().isVisible());
        QVERIFY(!v.emptyState().isVisible());
        QVERIFY(!v.tagRow().isVisible());
        QVERIFY(p.shownAndKey);
        QVERIFY(p.field().hasFocus());
    }

    void theTagRowShowsOnlyUnderTags() {
        ShownPanel p;
        const int chipsBottom = p.view->categoryChips().geometry().bottom();
        p.key(Qt::Key_Left);
        QCOMPARE(p.f.state().selectedCategory, ItemCategory::tags);
        QVERIFY(p.view->tagRow().isVisible());
        QCOMPARE(layout::chipsBottomPadding(p.f.state()), 6);
        p.key(Qt::Key_Tab);
        QVERIFY(!p.view->tagRow().isVisible());
        QCOMPARE(p.view->categoryChips().geometry().bottom(), chipsBottom);
    }

    void theRightPaneAndTheEmptyState() {
        ShownPanel p;
        QCOMPARE(p.view->shownRightPane(), layout::RightPane::preview);
        p.key(Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(p.view->shownRightPane(), layout::RightPane::preview);
        p.key(Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(p.f.picks(), QStringLiteral("ab"));
        QCOMPARE(p.view->shownRightPane(), layout::RightPane::multiSelection);
        p.f.store.deleteItem(p.f.row('b'));
        p.f.executor.runMain();
        QCOMPARE(p.view->shownRightPane(), layout::RightPane::preview);
        p.type(QStringLiteral("zzz"));
        p.f.executor.advance(SpotlightHUDController::searchDebounce);
        QVERIFY(p.view->emptyState().isVisible());
        QVERIFY(!p.view->list().isVisible());
        QVERIFY(p.view->footer().isVisible());
    }

    // A text longer than the main thread compares, newest: a search of the rows under it lists
    // nothing at once, and its page, read on the thread apart, is drawn when it lands. The panel
    // keeps its own copy of the list, so only the landing can bring the row in.
    void aSearchReadApartIsDrawnWhenItLands() {
        ShownPanel p;
        p.f.addTexts({std::string(300'000, 'x') + " note z"});
        p.settle();
        p.type(QStringLiteral("note c"));
        // The debounced search, then (the executor drains both queues) the read apart landing.
        p.f.executor.advance(SpotlightHUDController::searchDebounce);
        p.settle();
        QCOMPARE(p.view->resultList().model()->rowCount(), 1);
        QCOMPARE(p.f.listed(), QStringLiteral("c"));
        QCOMPARE(p.f.state().selectedIndex, 0);
    }

    // A search whose page cannot be read apart (the disk fails every read meanwhile) ends:
    // the empty list says the search failed, not that nothing matched.
    void aSearchThatCannotBeReadStopsSearching() {
        // Every connection the history opens reads through it, and is closed before it goes.
        test::ReadCountingVfs disk;
        ShownPanel p;
        p.f.addTexts({std::string(3'000'000, 'x') + " far tail"});
        p.f.executor.drain(); // its row is written apart
        p.settle();
        p.type(QStringLiteral("far tail"));
        disk.failNextReads(1'000'000);
        // The debounced search, then every reading apart, each failing.
        p.f.executor.advance(SpotlightHUDController::searchDebounce);
        disk.failNextReads(0);
        p.settle();
        QVERIFY(!p.f.store.isSearchingApart());
        QVERIFY(p.view->emptyState().isVisible());
        QCOMPARE(p.view->emptyTitle().text(), QStringLiteral("The history could not be searched"));
    }

    // Put away, the panel draws nothing for the changes of the history meanwhile; showing it
    // again draws them at once.
    void aHiddenPanelDrawsTheChangesWhenShown() {
        ShownPanel p;
        p.key(Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(p.view->shownRightPane(), layout::RightPane::multiSelection);
        p.panel.orderOut();
        p.f.store.deleteItem(p.f.row('b'));
        p.settle();
        QCOMPARE(p.view->shownRightPane(), layout::RightPane::multiSelection);
        p.panel.makeKeyAndOrderFront();
        QCOMPARE(p.view->shownRightPane(), layout::RightPane::preview);
    }

    // Shown again, the panel offers its kept search selected: typing replaces it instead of
    // adding to it, and an arrow keeps it for editing.
    void aNewShowingOffersTheKeptSearchToReplace() {
        ShownPanel p;
        p.type(QStringLiteral("include"));
        p.f.executor.advance(SpotlightHUDController::searchDebounce);
        QCOMPARE(p.field().selectedText(), QString());
        // As the shell shows it again: told first, then shown.
        QWidget editor; // where the paste went
        const auto showAgain = [&p, &editor] {
            p.panel.orderOut();
            editor.show();
            editor.activateWindow();
            if (!QTest::qWaitForWindowActive(&editor))
                return false;
            p.settle();
            p.f.controller.panelWillShow();
            p.panel.makeKeyAndOrderFront();
            return QTest::qWaitForWindowActive(&p.panel);
        };
        QVERIFY(showAgain());
        p.settle();
        QVERIFY(p.field().hasFocus());
        QCOMPARE(p.field().selectedText(), QStringLiteral("include"));
        p.type(QStringLiteral("quarterly"));
        QCOMPARE(p.field().text(), QStringLiteral("quarterly"));
        QCOMPARE(p.f.state().searchQuery, std::string("quarterly"));

        QVERIFY(showAgain());
        p.settle();
        // An arrow ends the selection with the caret beside the last letter: the search is edited.
        p.key(Qt::Key_Left);
        p.type(QStringLiteral("s"));
        QCOMPARE(p.field().text(), QStringLiteral("quarterlsy"));
    }

    void typingFiltersAndTheArrowsMove() {
        ShownPanel p;
        p.type(QStringLiteral("note d"));
        QCOMPARE(p.f.state().searchQuery, std::string("note d"));
        QCOMPARE(p.f.listed(), QStringLiteral("abcde"));
        p.f.executor.advance(SpotlightHUDController::searchDebounce);
        QCOMPARE(p.f.listed(), QStringLiteral("d"));
        // Left belongs to the caret while there is text.
        p.key(Qt::Key_Left);
        QCOMPARE(p.field().cursorPosition(), 5);
        p.key(Qt::Key_Escape);
        QCOMPARE(p.field().text(), QString());
        QCOMPARE(p.f.listed(), QStringLiteral("abcde"));
        p.key(Qt::Key_Down);
        p.key(Qt::Key_Down);
        QCOMPARE(p.f.state().selectedIndex, 2);
        p.key(Qt::Key_Return);
        QCOMPARE(p.f.logText(), QStringLiteral("select note c"));
    }

    // Moving the highlight draws again the row it left, the row it reached and the pane: not
    // the other rows (laid out anew, all of them, when reported changed) and not the rest of the
    // panel (the chips, the footer).
    void movingTheHighlightDrawsOnlyWhatChanged() {
        ShownPanel p;
        QVERIFY(p.shownAndKey);
        SpotlightResultList& list = p.view->resultList();
        const auto rowRect = [&list](int row) {
            return list.visualRect(list.model()->index(row, 0));
        };
        QVERIFY(rowRect(3).isValid() && rowRect(3).bottom() < list.viewport()->height());
        test::PaintLog log({list.viewport(), &p.view->categoryChipRow(), &p.view->footerBar(),
                            &p.view->previewPane()});
        p.key(Qt::Key_Down);
        QCOMPARE(p.f.state().selectedIndex, 1);
        const QRegion rows = log.of(list.viewport());
        QVERIFY(rows.intersects(rowRect(0)));
        QVERIFY(rows.intersects(rowRect(1)));
        QVERIFY(!rows.intersects(rowRect(3)));
        QVERIFY(!log.of(&p.view->previewPane()).isEmpty());
        QVERIFY(log.of(&p.view->categoryChipRow()).isEmpty());
        QVERIFY(log.of(&p.view->footerBar()).isEmpty());
    }

    // A change of the history that leaves the listed items as they were (a tag renamed) draws
    // every row again: the rows show their tag's name.
    void renamingATagDrawsTheRowsAgain() {
        ShownPanel p;
        QVERIFY(p.shownAndKey);
        const CustomTag tag = p.f.store.createTag("work");
        p.f.store.setItemTag(p.f.row('b'), tag.id);
        p.settle();
        SpotlightResultList& list = p.view->resultList();
        const int row = p.f.indexOf('b');
        QVERIFY(row != p.f.state().selectedIndex);
        const QRect rect = list.visualRect(list.model()->index(row, 0));
        test::PaintLog log({list.viewport()});
        p.f.store.renameFolder(tag.id, "clients");
        p.settle();
        QVERIFY(log.of(list.viewport()).intersects(rect));
    }

    void tabStaysInTheField() {
        ShownPanel p;
        p.key(Qt::Key_Tab);
        QCOMPARE(p.f.state().selectedCategory, ItemCategory::favorites);
        QVERIFY(p.field().hasFocus());
        p.key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(p.f.state().selectedCategory, ItemCategory::all);
    }

    void commandKeysReachTheMapBeforeTheField() {
        ShownPanel p;
        p.key(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(p.f.picks(), QStringLiteral("abcde"));
        p.key(Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(p.f.picks(), QStringLiteral("-"));
        p.key(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(p.f.logText(), QStringLiteral("copy note a toast"));
        p.key(Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(p.f.logText(), QStringLiteral("copy note a toast; select note c"));
        p.key(Qt::Key_Escape);
        QCOMPARE(p.f.services.log.back(), std::string("dismiss"));
        // Text editing is the field's.
        p.type(QStringLiteral("שלום 🌱"));
        p.key(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(p.field().selectedText(), QStringLiteral("שלום 🌱"));
        QCOMPARE(p.f.picks(), QStringLiteral("-"));
    }

    void theBackground_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("color");
        QColor light(251, 249, 245);
        light.setAlphaF(0.96f);
        QColor dark(28, 30, 27);
        dark.setAlphaF(0.94f);
        QTest::newRow("cream, light") << "tandleCream" << false << light;
        QTest::newRow("cream, dark") << "tandleCream" << true << dark;
        QTest::newRow("unknown reads as cream") << "sepia" << true << dark;
        QTest::newRow("classic, light") << "systemClassic" << false << QColor(Qt::transparent);
        QTest::newRow("classic, dark") << "systemClassic" << true << QColor(Qt::transparent);
    }
    void theBackground() {
        QFETCH(QString, theme);
        QFETCH(bool, dark);
        QTEST(layout::background(theme, dark ? ColorScheme::dark : ColorScheme::light), "color");
    }

    // The pointer rests on a row while the search changes the rows under it, after the row's
    // menu was closed with Escape: the second Escape empties the search and every row is
    // listed again.
    void rowsChangingUnderThePointerAfterTheRowMenu() {
        ShownPanel p;
        p.type(QStringLiteral("note d"));
        p.f.executor.advance(SpotlightHUDController::searchDebounce);
        p.settle();
        SpotlightResultList& list = p.view->resultList();
        QCOMPARE(list.resultModel().rowCount(), 1);
        QWindow* window = p.panel.windowHandle();
        const QPoint at =
            list.viewport()->mapTo(&p.panel, list.visualRect(list.resultModel().index(0)).center());
        QCursor::setPos(window->mapToGlobal(at));
        QTest::mouseMove(window, at);
        QTest::mouseClick(window, Qt::RightButton, {}, at);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QTest::keyClick(menu, Qt::Key_Escape);
        QVERIFY(!QApplication::activePopupWidget());
        p.key(Qt::Key_Escape);
        QCOMPARE(p.f.model.state().searchQuery, std::string());
        QCOMPARE(list.resultModel().rowCount(), 5);
        QVERIFY(p.f.services.log.empty()); // still open: nothing chosen, nothing dismissed
    }
};

TANDLE_QTEST_MAIN(SpotlightViewTest);
#include "SpotlightViewTest.moc"
