#include "DockFixture.h"
#include "support/QtTestRegistry.h"

#include "tandle/dock/SidePanelList.h"
#include "tandle/dock/SidePanelSearchField.h"
#include "tandle/dock/SidePanelView.h"
#include "tandle/system/ThumbnailCache.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

using namespace tandle;
using tandle::test::DockFixture;

namespace {

// The dock's root view on the real store, sized as the shell sizes it for the edge.
struct ViewFixture : DockFixture {
    ThumbnailCache thumbnails;
    std::unique_ptr<SidePanelView> view;

    explicit ViewFixture(const std::string& letters = "edcba", const QString& edge = "right")
        : DockFixture(letters) {
        defaults->set("sidePanelEdge", edge);
        view = std::make_unique<SidePanelView>(
            model, SidePanelCellServices{executor, thumbnails, {}, {}, {}, {}});
        view->resize(edge == "bottom" ? QSize(860, 230) : QSize(340, 700));
        view->show();
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        executor.runMain();
        services.log.clear();
    }

    // A real key press into whatever has the keyboard, then the main turn after it.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : view.get();
        QTest::keyClick(target, key, modifiers);
        executor.runMain();
    }
    QRect inView(const QWidget& w) const {
        return QRect(w.mapTo(view.get(), QPoint(0, 0)), w.size());
    }
};

} // namespace

// The dock's root view: arrangement by edge, the key map behind real key presses, focus on
// showing, the list's scrolling and the areas shown by state.
class SidePanelViewTest : public QObject {
    Q_OBJECT

private slots:
    void arrangementPerEdge_data() {
        QTest::addColumn<QString>("edge");
        QTest::addColumn<bool>("bottom");
        QTest::newRow("left") << "left" << false;
        QTest::newRow("right") << "right" << false;
        QTest::newRow("bottom") << "bottom" << true;
        QTest::newRow("unknown value") << "top" << false;
    }
    void arrangementPerEdge() {
        QFETCH(QString, edge);
        QFETCH(bool, bottom);
        ViewFixture f("edcba", edge);
        SidePanelView& v = *f.view;
        QCOMPARE(v.isBottomLayout(), bottom);
        QCOMPARE(v.gripCapsule().width(), bottom ? 52 : 36);
        const QRect search = f.inView(v.searchBox()), chips = f.inView(v.categoryChips());
        if (bottom) {
            // One row: the search box, at most 260 wide, and the chips beside it.
            QVERIFY(search.width() <= 260);
            QCOMPARE(chips.top(), search.top());
            QVERIFY(chips.left() > search.right());
        } else {
            QCOMPARE(search.width(), v.width() - 28);
            QVERIFY(chips.top() > search.bottom());
        }
        QCOMPARE(v.list().form(), bottom ? SidePanelCellForm::card : SidePanelCellForm::row);
        QCOMPARE(v.list().cellCount(), 5);
        SidePanelCell* first = v.list().cell(0);
        SidePanelCell* second = v.list().cell(1);
        if (bottom) {
            QCOMPARE(first->size(), QSize(190, 105));
            QCOMPARE(second->x() - first->geometry().right() - 1, 8);
        } else {
            QCOMPARE(first->width(), v.list().viewport()->width() - 20);
            QCOMPARE(second->y() - first->geometry().bottom() - 1, 8);
        }
    }

    // Switching the stored edge switches the layout on the next redraw, state unchanged.
    void edgeChangeKeepsTheState() {
        ViewFixture f;
        f.key(Qt::Key_Down);
        f.defaults->set("sidePanelEdge", QStringLiteral("bottom"));
        f.view->resize(860, 230);
        QVERIFY(f.view->isBottomLayout());
        QCOMPARE(f.view->list().form(), SidePanelCellForm::card);
        QVERIFY(f.view->list().cell(1)->flags().selected);
        f.key(Qt::Key_Right);
        QCOMPARE(f.state().selectedIndex, 2);
    }

    void areasShownByState() {
        ViewFixture f;
        QVERIFY(!f.view->tagBar().isVisible());
        QVERIFY(!f.view->stackBar().isVisible());
        QVERIFY(!f.view->emptyState().isVisible());
        f.key(Qt::Key_Down, Qt::ShiftModifier);
        QVERIFY(f.view->stackBar().isVisible());
        QVERIFY(f.view->list().cell(0)->flags().staged);
        f.key(Qt::Key_Escape);
        QVERIFY(!f.view->stackBar().isVisible());
        f.key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(f.state().selectedCategory, ItemCategory::tags);
        QVERIFY(f.view->tagBar().isVisible());
        QVERIFY(f.view->emptyState().isVisible()); // no tagged items
        QVERIFY(!f.view->list().isVisible());
    }

    // Typing goes to the search field and filters; Tab keeps the focus there; Return pastes.
    void typingArrowsAndReturnInTheField() {
        ViewFixture f;
        QCOMPARE(QApplication::focusWidget(), &f.view->searchField());
        QTest::keyClicks(&f.view->searchField(), QStringLiteral("note"));
        QCOMPARE(f.state().searchQuery, std::string("note"));
        f.key(Qt::Key_Down);
        f.key(Qt::Key_Tab);
        QCOMPARE(f.state().selectedCategory, ItemCategory::favorites);
        QCOMPARE(QApplication::focusWidget(), &f.view->searchField());
        f.key(Qt::Key_Left); // a query: the caret moves
        QCOMPARE(f.state().selectedCategory, ItemCategory::favorites);
        f.key(Qt::Key_Escape);
        QCOMPARE(f.view->searchField().text(), QString());
        f.key(Qt::Key_Backtab, Qt::ShiftModifier);
        f.key(Qt::Key_Down);
        f.key(Qt::Key_Return);
        QCOMPARE(f.logText(), QStringLiteral("select note b"));
        f.key(Qt::Key_Space); // a space is typed when nothing is selected to preview
        f.key(Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(f.logText(), QStringLiteral("select note b; preview note b; select note c"));
    }

    // After the focus has left the field, keys reach the root's handlers.
    void rootHandlesKeysOffTheField() {
        ViewFixture f;
        f.view->setFocus();
        QCOMPARE(QApplication::focusWidget(), f.view.get());
        f.model.update([](SidePanelState& s) { s.isSelecting = true; });
        f.key(Qt::Key_Return);
        QCOMPARE(f.staged(), QStringLiteral("a"));
        QCOMPARE(f.logText(), QString());
    }

    // The will-show request puts the caret back in the field on the next turn, query kept.
    void willShowFocusesTheField() {
        ViewFixture f;
        QTest::keyClicks(&f.view->searchField(), QStringLiteral("note"));
        f.view->setFocus();
        QVERIFY(!f.state().isSearchFocused);
        f.model.requestSearchFocus();
        QCOMPARE(QApplication::focusWidget(), f.view.get());
        f.executor.runMain();
        QCOMPARE(QApplication::focusWidget(), &f.view->searchField());
        QCOMPARE(f.view->searchField().text(), QStringLiteral("note"));
    }

    // Moving the selection centres its row; a list change under it does not scroll.
    void selectionScrollsToTheCentre() {
        ViewFixture f("tsrqponmlkjihgfedcba");
        SidePanelList& list = f.view->list();
        for (int i = 0; i < 12; ++i)
            f.key(Qt::Key_Down);
        SidePanelCell* cell = list.cell(12);
        const int centre = cell->geometry().center().y() - list.verticalScrollBar()->value();
        QVERIFY2(qAbs(centre - list.viewport()->height() / 2) <= 1,
                 qPrintable(QString::number(centre)));
        const int scrolled = list.verticalScrollBar()->value();
        f.store.addText("newest", std::nullopt, std::nullopt);
        f.view->sync();
        QCOMPARE(list.verticalScrollBar()->value(), scrolled);
    }

    // Rows far from the visible area ask nothing; scrolling to the end brings the last rows
    // into view, and each of them asks for an older page once.
    void scrollingTowardsTheEndAsksForOlderRows() {
        ViewFixture f("RQPONMLKJIHGFEDCBAzyxwvutsrqponmlkjihgfedcba");
        SidePanelList& list = f.view->list();
        QCOMPARE(list.cellCount(), 44);
        QCOMPARE(f.executor.pendingMain(), std::size_t(0));
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
        QCOMPARE(f.executor.pendingMain(), std::size_t(5));
        f.executor.runMain();
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum() - 1);
        QCOMPARE(f.executor.pendingMain(), std::size_t(0));
    }

    // A click on a row selects and pastes it; in selection mode it stages it.
    // A pinned dock stays up for hours: its rows follow the clock and the disk on a tick, as
    // they would on any redraw, without waiting for the history to change.
    void shownRowsRefreshTheirTimeAndMissingBadgeOnTheTick() {
        DockFixture f("");
        const ClipboardItem shot = f.addImage(std::string("/tmp/shot.png"));
        ThumbnailCache thumbnails;
        const FakeClock& clock = f.clock;
        SidePanelView view(
            f.model, SidePanelCellServices{f.executor,
                                           thumbnails,
                                           {},
                                           {},
                                           [&clock](const ClipboardItem& item) {
                                               const double s = clock.now().secondsSince1970 -
                                                                item.createdAt.secondsSince1970;
                                               return QString("%1 min").arg(int(s / 60));
                                           },
                                           {}});
        view.resize(340, 700);
        view.show();
        f.executor.runMain();
        QCoreApplication::processEvents();
        const auto cell = [&view] { return view.list().cell(0); };
        QCOMPARE(cell()->item().id, shot.id);
        QCOMPARE(cell()->timeLabel()->text(), QString("0 min"));
        QVERIFY(!cell()->findChild<QWidget*>("missingBadge"));

        f.services.missing.insert(shot.id);
        f.executor.advance(SidePanelView::refreshTickSeconds * 4); // two minutes on
        QCoreApplication::processEvents();
        QCOMPARE(cell()->timeLabel()->text(), QString("2 min"));
        QVERIFY(cell()->findChild<QWidget*>("missingBadge"));

        // Hidden, it does not tick.
        view.hide();
        f.services.missing.clear();
        f.executor.advance(SidePanelView::refreshTickSeconds * 4);
        QCoreApplication::processEvents();
        QVERIFY(cell()->findChild<QWidget*>("missingBadge"));
    }

    void clickOnARow() {
        ViewFixture f;
        SidePanelCell* third = f.view->list().cell(2);
        QTest::mouseClick(third, Qt::LeftButton, {}, QPoint(20, 10));
        f.executor.runMain();
        QCOMPARE(f.state().selectedIndex, 2);
        QCOMPARE(f.logText(), QStringLiteral("select note c"));
        f.model.update([](SidePanelState& s) { s.isSelecting = true; });
        QTest::mouseClick(f.view->list().cell(3), Qt::LeftButton, {}, QPoint(20, 10));
        QCOMPARE(f.staged(), QStringLiteral("d"));
        QVERIFY(f.view->list().cell(3)->flags().staged);
    }
};

TANDLE_QTEST_MAIN(SidePanelViewTest);
#include "SidePanelViewTest.moc"
