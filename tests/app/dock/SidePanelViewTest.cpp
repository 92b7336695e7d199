#include "DockFixture.h"
#include "support/QtTestRegistry.h"

#include "tandle/dock/SidePanelList.h"
#include "tandle/dock/SidePanelSearchField.h"
#include "tandle/dock/SidePanelView.h"
#include "tandle/presentation/PopoverPanel.h"
#include "tandle/system/ThumbnailCache.h"

#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cstdlib>
#include <map>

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

// Keys typed into the dock's search field, then the turn on which the field hands its text to
// the list.
void typeInto(SidePanelSearchField& field, const QString& text) {
    QTest::keyClicks(&field, text);
    QCoreApplication::processEvents();
}

// Counts the paint events each watched widget receives.
struct PaintCounter : QObject {
    std::map<QObject*, int> counts;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++counts[watched];
        return false;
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
        QCoreApplication::processEvents(); // the chip rows take their height on the next turn
        const QRect search = f.inView(v.searchBox()), chips = f.inView(v.categoryChips());
        if (bottom) {
            // One row: the search box, at most 260 wide, and the chips beside it.
            QVERIFY(search.width() <= 260);
            QVERIFY(std::abs(chips.center().y() - search.center().y()) <= 1);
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
        typeInto(f.view->searchField(), QStringLiteral("note"));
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

    // A text far longer than the main thread reads, newest, holding the query at its end: a
    // search lists the short row that holds it at once, and the long one joins it when the
    // page, read on the thread apart, lands.
    void aSearchReadApartIsDrawnWhenItLands() {
        ViewFixture f;
        f.addTexts({std::string(3'000'000, 'x') + " note c"});
        f.executor.drain(); // its row is written apart
        typeInto(f.view->searchField(), QStringLiteral("note c"));
        f.executor.runMain();
        QTRY_COMPARE(f.view->list().cellCount(), 1);
        // The reads apart run as the event loop turns; the view syncs on its next event turn.
        QTRY_COMPARE((f.executor.drain(), f.view->list().cellCount()), 2);
        QCOMPARE(f.listed(), QStringLiteral("xc")); // the long row by its listed beginning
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

    // The list is driven from the search field while the caret stays in it: after a click on a
    // chip, the search box's glyph, a button of the dock or an action of a row's menu, what is
    // typed goes on into the field and Down moves the selection.
    void theKeyboardStaysInTheSearchFieldAfterClicks_data() {
        QTest::addColumn<QString>("target"); // a widget's name, or "menu:" and the entries
        QTest::newRow("favorites chip") << QStringLiteral("chip-favorites");
        QTest::newRow("images chip") << QStringLiteral("chip-images");
        QTest::newRow("all chip") << QStringLiteral("chip-all");
        QTest::newRow("search glyph") << QStringLiteral("searchSymbol");
        QTest::newRow("clear button") << QStringLiteral("clearSearch");
        QTest::newRow("pin") << QStringLiteral("pin");
        QTest::newRow("select toggle") << QStringLiteral("selectToggle");
        QTest::newRow("stack bar's Done") << QStringLiteral("stackDone");
        QTest::newRow("preview") << QStringLiteral("menu:Preview");
        QTest::newRow("favorite") << QStringLiteral("menu:Favorite Item");
        QTest::newRow("add tag") << QStringLiteral("menu:Add Tag>Work");
        QTest::newRow("delete") << QStringLiteral("menu:Delete");
    }
    void theKeyboardStaysInTheSearchFieldAfterClicks() {
        QFETCH(QString, target);
        ViewFixture f;
        f.addImage(std::nullopt, Qt::red);
        f.addImage(std::nullopt, Qt::blue);
        f.store.toggleFavorite(f.row('c'));
        f.store.toggleFavorite(f.row('d'));
        const CustomTag work = f.store.createTag("Work");
        f.executor.runMain();
        QWindow* window = f.view->windowHandle();
        SidePanelSearchField& field = f.view->searchField();
        QCOMPARE(QApplication::focusWidget(), &field);
        if (target == QStringLiteral("chip-all"))
            f.model.selectCategory(ItemCategory::favorites);
        if (target == QStringLiteral("clearSearch"))
            typeInto(field, QStringLiteral("mango"));
        if (target == QStringLiteral("stackDone"))
            f.model.toggleSelectionMode();
        f.view->sync();
        const auto clickAt = [window, &f](QWidget& widget, Qt::MouseButton button) {
            const QPoint at = widget.mapTo(f.view.get(), widget.rect().center());
            QTest::mouseMove(window, at);
            QTest::mouseClick(window, button, {}, at);
        };
        if (target.startsWith(QStringLiteral("menu:"))) {
            clickAt(*f.view->list().cell(f.indexOf('a')), Qt::RightButton);
            // The entries one level at a time, clicked as the pointer would; a submenu opens a
            // moment after its entry is clicked.
            const auto entryOnTop = [](const QString& title) -> QAction* {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                for (QAction* a : menu ? menu->actions() : QList<QAction*>())
                    if (a->text() == title)
                        return a;
                return nullptr;
            };
            for (const QString& title : target.mid(5).split(u'>')) {
                QTRY_VERIFY2(entryOnTop(title), qPrintable(title));
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                const QPoint at = menu->actionGeometry(entryOnTop(title)).center();
                QTest::mouseMove(menu, at);
                QTest::mouseClick(menu, Qt::LeftButton, {}, at);
            }
            QTRY_VERIFY(!QApplication::activePopupWidget());
        } else {
            // Bars are drawn afresh: the one shown, not one on its way out.
            QWidget* widget = nullptr;
            for (QWidget* w : f.view->findChildren<QWidget*>(target))
                widget = w->isVisible() ? w : widget;
            QVERIFY2(widget, qPrintable(target));
            clickAt(*widget, Qt::LeftButton);
        }
        f.executor.runMain();
        QCoreApplication::processEvents();
        // The click did what it is for.
        const ClipboardItem a = f.row('a');
        const QString log = f.logText();
        if (target == QStringLiteral("chip-images"))
            QCOMPARE(f.state().selectedCategory, ItemCategory::images);
        if (target == QStringLiteral("clearSearch"))
            QCOMPARE(f.state().searchQuery, std::string());
        if (target == QStringLiteral("pin"))
            QVERIFY(f.model.isPinned());
        if (target == QStringLiteral("selectToggle"))
            QVERIFY(f.state().isSelecting);
        if (target == QStringLiteral("stackDone"))
            QVERIFY(!f.state().isSelecting);
        if (target == QStringLiteral("menu:Preview"))
            QCOMPARE(log, QStringLiteral("preview note a"));
        if (target == QStringLiteral("menu:Favorite Item"))
            QVERIFY(a.isFavorite);
        if (target == QStringLiteral("menu:Add Tag>Work"))
            QCOMPARE(a.folderID, std::optional<Uuid>(work.id));
        if (target == QStringLiteral("menu:Delete"))
            QVERIFY(!f.store.item(a.id));

        QCOMPARE(QApplication::focusWidget(), &field);
        const int selected = f.state().selectedIndex;
        QVERIFY(f.model.displayedItems().size() > std::size_t(selected + 1));
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key_Down, QString(), Qt::NoModifier);
        f.executor.runMain();
        QCOMPARE(f.state().selectedIndex, selected + 1);
        for (const QChar c : QStringLiteral("note"))
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
        f.executor.runMain();
        QCOMPARE(field.text(), QStringLiteral("note"));
        QCOMPARE(f.state().searchQuery, std::string("note"));
    }

    // Typing that leaves the chosen row out of the list chooses the first row listed; a chosen
    // row still listed past the end of the shorter list stays chosen; otherwise the position is
    // kept. Return in the field then pastes the row drawn as chosen.
    void returnAfterTypingPastesTheRowDrawnAsChosen_data() {
        QTest::addColumn<int>("downs");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("chosen");
        // Listed: red a, blue b, red c, blue d, red e, blue f, red g, blue h.
        QTest::newRow("one row listed") << 5 << QStringLiteral("red a") << QStringLiteral("red a");
        QTest::newRow("the chosen row left out")
            << 5 << QStringLiteral("red") << QStringLiteral("red a");
        QTest::newRow("the chosen row higher up")
            << 5 << QStringLiteral("blue") << QStringLiteral("blue f");
        QTest::newRow("the position still listing a row")
            << 1 << QStringLiteral("blue") << QStringLiteral("blue d");
    }
    void returnAfterTypingPastesTheRowDrawnAsChosen() {
        QFETCH(int, downs);
        QFETCH(QString, query);
        QFETCH(QString, chosen);
        ViewFixture f("");
        f.addTexts({"blue h", "red g", "blue f", "red e", "blue d", "red c", "blue b", "red a"});
        f.executor.runMain();
        f.view->sync();
        for (int i = 0; i < downs; ++i)
            f.key(Qt::Key_Down);
        QCOMPARE(f.state().selectedIndex, downs);
        typeInto(f.view->searchField(), query);
        f.executor.runMain();
        QCOMPARE(f.state().searchQuery, query.toStdString());
        const std::vector<ClipboardItem> rows = f.model.displayedItems();
        const int index = f.state().selectedIndex;
        QVERIFY(index >= 0 && index < int(rows.size()));
        QCOMPARE(QString::fromStdString(rows[std::size_t(index)].text.value_or("")), chosen);
        QVERIFY(f.view->list().cell(index)->flags().selected);
        f.key(Qt::Key_Return);
        QCOMPARE(f.logText(), QStringLiteral("select ") + chosen);
    }

    // The will-show request puts the caret back in the field on the next turn, query kept.
    void willShowFocusesTheField() {
        ViewFixture f;
        typeInto(f.view->searchField(), QStringLiteral("note"));
        f.view->setFocus();
        QVERIFY(!f.state().isSearchFocused);
        f.model.requestSearchFocus();
        QCOMPARE(QApplication::focusWidget(), f.view.get());
        f.executor.runMain();
        QCOMPARE(QApplication::focusWidget(), &f.view->searchField());
        QCOMPARE(f.view->searchField().text(), QStringLiteral("note"));
    }

    // Shown again in its panel, the dock offers its kept search selected: typing replaces it
    // instead of adding to it.
    void aNewShowingOffersTheKeptSearchToReplace() {
        DockFixture f;
        ThumbnailCache thumbnails;
        PopoverPanel panel(QSize(340, 700), 14, *f.defaults);
        auto* view = new SidePanelView(
            f.model, SidePanelCellServices{f.executor, thumbnails, {}, {}, {}, {}});
        panel.setContentView(view);
        const auto show = [&] {
            f.model.requestSearchFocus(); // the will-show notice comes before the panel shows
            panel.makeKeyAndOrderFront();
            QVERIFY(QTest::qWaitForWindowActive(&panel));
            for (int i = 0; i < 3; ++i) {
                f.executor.runMain();
                QCoreApplication::processEvents();
            }
        };
        show();
        QCOMPARE(QApplication::focusWidget(), &view->searchField());
        typeInto(view->searchField(), QStringLiteral("note"));
        QCOMPARE(view->searchField().selectedText(), QString());
        panel.orderOut();
        QWidget editor; // where the focus went meanwhile
        editor.show();
        editor.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        show();
        QCOMPARE(QApplication::focusWidget(), &view->searchField());
        QCOMPARE(view->searchField().selectedText(), QStringLiteral("note"));
        typeInto(view->searchField(), QStringLiteral("quarterly"));
        QCOMPARE(f.state().searchQuery, std::string("quarterly"));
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

    // Cells are built only near the visible part; scrolling towards the end builds the others,
    // and each of the last five rows asks for an older page once as it comes into view.
    void scrollingTowardsTheEndAsksForOlderRows() {
        ViewFixture f("RQPONMLKJIHGFEDCBAzyxwvutsrqponmlkjihgfedcba");
        SidePanelList& list = f.view->list();
        QVERIFY2(list.cellCount() < 44, qPrintable(QString::number(list.cellCount())));
        QVERIFY(list.cell(list.cellCount() - 1)->geometry().bottom() >=
                2 * list.viewport()->height());
        QCOMPARE(f.executor.pendingMain(), std::size_t(0));
        for (int i = 0; i < 44 && list.cellCount() < 44; ++i)
            list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
        QCOMPARE(list.cellCount(), 44);
        QCOMPARE(f.executor.pendingMain(), std::size_t(5));
        f.executor.runMain();
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum() - 1);
        QCOMPARE(f.executor.pendingMain(), std::size_t(0));
    }

    // A new copy adds its cell; the cells of the items still listed stay the same widgets and
    // only take their new place. A changed item gets a new cell, alone.
    void aHistoryChangeKeepsTheOtherCells() {
        ViewFixture f;
        SidePanelList& list = f.view->list();
        const QPointer<SidePanelCell> newest = list.cell(0);
        const QPointer<SidePanelCell> oldest = list.cell(4);
        f.clock.advance(1);
        f.store.addText("newest", std::nullopt, std::nullopt);
        f.executor.drain();
        f.view->sync();
        QCOMPARE(list.cell(0)->item().text, std::optional<std::string>("newest"));
        QVERIFY(newest && oldest);
        QCOMPARE(list.cell(1), newest.data());
        QCOMPARE(list.cell(5), oldest.data());
        QCOMPARE(newest->flags().positionNumber, 2);
        QVERIFY(list.cell(1)->geometry().top() > list.cell(0)->geometry().bottom());

        const QPointer<SidePanelCell> starred = list.cell(2);
        f.store.toggleFavorite(starred->item());
        f.executor.drain();
        f.view->sync();
        QVERIFY(list.cell(2)->item().isFavorite);
        QVERIFY(list.cell(2) != starred.data());
        QCOMPARE(list.cell(1), newest.data());
        QCOMPARE(list.cell(5), oldest.data());
    }

    // Copies keep coming at the top of a long list: the cells pushed past the built part go,
    // so that the dock holds about a screenful more than it shows, not a cell per copy.
    void newCopiesDoNotGatherCellsPastTheBuiltPart() {
        ViewFixture f("RQPONMLKJIHGFEDCBAzyxwvutsrqponmlkjihgfedcba");
        SidePanelList& list = f.view->list();
        const int built = list.cellCount();
        QVERIFY(built < 44);
        for (int i = 0; i < 12; ++i) {
            f.clock.advance(1);
            f.store.addText("copy " + std::to_string(i), std::nullopt, std::nullopt);
            f.executor.drain();
            f.view->sync();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(list.cellCount(), built);
        QCOMPARE(int(list.findChildren<SidePanelCell*>().size()), built);
        QCOMPARE(list.cell(0)->item().text, std::optional<std::string>("copy 11"));
        // Scrolling down builds the rows that were let go again.
        for (int i = 0; i < 60 && list.cellCount() < 56; ++i)
            list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
        QCOMPARE(list.cellCount(), 56);
    }

    // A move of the selection repaints the two rows whose look changed, not every row nor the
    // search box's symbol: the dock is tall, and the pointer and the arrows move the selection all
    // the time.
    void aSelectionMoveRepaintsOnlyTheRowsItChanged() {
        ViewFixture f;
        SidePanelList& list = f.view->list();
        PaintCounter painted;
        for (int i = 0; i < list.cellCount(); ++i)
            list.cell(i)->installEventFilter(&painted);
        auto* searchSymbol = f.view->searchBox().findChild<QLabel*>("searchSymbol");
        QVERIFY(searchSymbol);
        searchSymbol->installEventFilter(&painted);
        // The chip rows take their height on the next turn: the showing's layout and paint are
        // done before the count starts.
        QCoreApplication::processEvents();
        f.view->repaint();
        painted.counts.clear();
        f.key(Qt::Key_Down);
        QCOMPARE(f.state().selectedIndex, 1);
        QTRY_VERIFY(painted.counts.count(list.cell(1)) > 0);
        QCoreApplication::processEvents();
        QVERIFY(painted.counts.count(list.cell(0)) > 0);
        for (int i = 2; i < list.cellCount(); ++i)
            QVERIFY2(painted.counts.count(list.cell(i)) == 0, qPrintable(QString::number(i)));
        QCOMPARE(painted.counts.count(searchSymbol), 0u);

        // Other colours: the whole dock is painted again, the grip's capsule included.
        f.view->gripCapsule().installEventFilter(&painted);
        painted.counts.clear();
        f.defaults->set("appTheme", QStringLiteral("systemClassic"));
        f.view->sync();
        QTRY_VERIFY(painted.counts.count(&f.view->gripCapsule()) > 0);
    }

    // Hidden, the dock builds nothing for the copies that come; its showing brings them in.
    void aHiddenDockWaitsForItsShowing() {
        ViewFixture f;
        SidePanelList& list = f.view->list();
        const QPointer<SidePanelCell> newest = list.cell(0);
        f.view->hide();
        f.clock.advance(1);
        f.store.addText("while hidden", std::nullopt, std::nullopt);
        f.executor.drain();
        QCoreApplication::processEvents();
        QCOMPARE(list.cell(0), newest.data());
        QCOMPARE(list.cellCount(), 5);
        f.view->show();
        QCOMPARE(list.cell(0)->item().text, std::optional<std::string>("while hidden"));
        QCOMPARE(list.cell(1), newest.data());
    }

    // The pointer leaves a row whose item went meanwhile: the hover's redraw drops that row
    // while Qt is still sending the leave and the next row's enter. The row goes on a later
    // turn and the row entered is the same widget throughout.
    void aRowLeftAfterItsItemWentOutlivesTheEvent() {
        ViewFixture f;
        SidePanelList& list = f.view->list();
        const QPointer<SidePanelCell> second = list.cell(1);
        const QPointer<SidePanelCell> third = list.cell(2);
        // Through the window, as the window system moves the pointer: Qt sends the leave and
        // enter events, then goes on with the row it left.
        const auto moveInto = [&f](QWidget* cell) {
            QTest::mouseMove(f.view->windowHandle(), cell->mapTo(f.view.get(), QPoint(40, 12)));
        };
        moveInto(second);
        QCOMPARE(f.state().hoveredID, std::optional<Uuid>(second->item().id));
        f.store.deleteItem(second->item());
        f.executor.drain(); // the dock redraws on the next turn, not yet
        moveInto(third);
        QVERIFY(third);
        QCOMPARE(f.state().hoveredID, std::optional<Uuid>(third->item().id));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!second);
        QCOMPARE(list.cell(1), third.data());
        QCOMPARE(list.cell(1)->item().text, std::optional<std::string>("note c"));
    }

    // The pointer rests on a row while the search changes the rows under it: typing, and
    // Escape after the row menu was closed with Escape. The row shown or hidden under the
    // pointer gets its enter or leave at once, and the hover redraws the dock while it is
    // still placing and dropping rows.
    void rowsChangingUnderThePointer_data() {
        QTest::addColumn<QString>("edge");
        QTest::newRow("rows") << QStringLiteral("right");
        QTest::newRow("cards") << QStringLiteral("bottom");
    }
    void rowsChangingUnderThePointer() {
        QFETCH(QString, edge);
        ViewFixture f("edcba", edge);
        SidePanelList& list = f.view->list();
        QWindow* window = f.view->windowHandle();
        const auto pointAt = [&f, window](QWidget* cell) {
            const QPoint at = cell->mapTo(f.view.get(), QPoint(40, 12));
            QCursor::setPos(window->mapToGlobal(at));
            QTest::mouseMove(window, at);
            return at;
        };
        const auto hovered = [&f] { return f.letterOr(f.state().hoveredID); };

        pointAt(list.cell(0));
        QCOMPARE(hovered(), QStringLiteral("a"));
        typeInto(f.view->searchField(), QStringLiteral("note d"));
        f.executor.runMain();
        QCOMPARE(f.listed(), QStringLiteral("d"));

        const QPoint at = pointAt(list.cell(0));
        QCOMPARE(hovered(), QStringLiteral("d"));
        QTest::mouseClick(window, Qt::RightButton, {}, at);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QTest::keyClick(menu, Qt::Key_Escape);
        QVERIFY(!QApplication::activePopupWidget());
        f.key(Qt::Key_Escape);
        QCOMPARE(f.state().searchQuery, std::string());
        QCOMPARE(f.listed(), QStringLiteral("abcde"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(list.cellCount(), 5);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(f.letter(list.cell(i)->item().id), f.listed().mid(i, 1));
    }

    // The list was scrolled down to the selection and the pointer rests on the selected row
    // when the first key typed drops it: the shrinking list scrolls while it drops its rows.
    void aScrolledListDropsTheRowUnderThePointer() {
        ViewFixture f("");
        const std::string letters = "lkjihgfedcba";
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < letters.size(); ++i)
            texts.push_back(std::string(i % 2 ? "red " : "blue ") + letters[i]);
        f.addTexts(texts); // listed: red a, blue b, red c, ... blue l
        f.executor.runMain();
        f.view->sync();
        SidePanelList& list = f.view->list();
        for (int i = 0; i < 8; ++i)
            f.key(Qt::Key_Down);
        QVERIFY(list.verticalScrollBar()->value() > 0);
        QWindow* window = f.view->windowHandle();
        const QPoint at = list.cell(8)->mapTo(f.view.get(), QPoint(40, 12));
        QCursor::setPos(window->mapToGlobal(at));
        QTest::mouseMove(window, at);
        QCOMPARE(f.letterOr(f.state().hoveredID), QStringLiteral("i"));
        typeInto(f.view->searchField(), QStringLiteral("blue"));
        f.executor.runMain();
        QCOMPARE(f.listed(), QStringLiteral("bdfhjl"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (int i = 0; i < list.cellCount(); ++i)
            QCOMPARE(f.letter(list.cell(i)->item().id), f.listed().mid(i, 1));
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

    // Ten tags make a row far wider than the dock: it scrolls sideways and the dock keeps its
    // width; so does the category row.
    void tenTagsKeepTheDocksWidth() {
        ViewFixture f;
        for (int i = 1; i <= 10; ++i) {
            f.clock.advance(1);
            f.store.createFolder("Project tag " + std::to_string(i));
        }
        f.model.selectCategory(ItemCategory::tags);
        f.executor.drain();
        f.view->sync();
        QCoreApplication::processEvents();
        SidePanelView& v = *f.view;
        QVERIFY(v.tagBar().isVisible());
        QCOMPARE(v.width(), 340);
        QVERIFY(v.minimumSizeHint().width() <= 340);
        auto* tags = v.findChild<QScrollArea*>(QStringLiteral("tagChipsScroll"));
        QVERIFY(tags);
        QVERIFY(f.inView(*tags).right() < v.width());
        QVERIFY(v.tagChips().width() > tags->viewport()->width());
        // The last chip can be brought into view.
        QWidget* last = nullptr;
        for (QWidget* chip : v.tagChips().findChildren<QWidget*>())
            if (!chip->isHidden() &&
                chip->toolTip() == QStringLiteral("Filter by tag: Project tag 10"))
                last = chip;
        QVERIFY(last);
        tags->ensureWidgetVisible(last, 0, 0);
        QCoreApplication::processEvents();
        QVERIFY(tags->viewport()->rect().contains(
            QRect(last->mapTo(tags->viewport(), QPoint()), last->size())));
        QVERIFY(f.inView(v.categoryChips()).right() < v.width());
    }

    // A text with a long unbroken word keeps its row, and every other row, inside the list.
    void aLongWordKeepsTheRowsInsideTheList() {
        ViewFixture f;
        f.clock.advance(1);
        f.store.addText("{\"name\":\"tandle\",\"a_very_long_key_that_runs_past_the_edge_of_"
                        "the_dock_and_further\":1}",
                        std::nullopt, std::nullopt);
        f.executor.drain();
        f.view->sync();
        QCoreApplication::processEvents();
        SidePanelList& list = f.view->list();
        QVERIFY(list.cellCount() >= 2);
        for (int i = 0; i < list.cellCount(); ++i) {
            QWidget* row = list.cell(i);
            const int right = row->mapTo(list.viewport(), QPoint(row->width(), 0)).x();
            QVERIFY2(right <= list.viewport()->width(),
                     qPrintable(QStringLiteral("row %1 ends at %2 of %3")
                                    .arg(i)
                                    .arg(right)
                                    .arg(list.viewport()->width())));
        }
    }

    // On the bottom edge the strip is high enough for whole cards above its slim indicator.
    void theBottomStripShowsWholeCards() {
        ViewFixture f("edcba", "bottom");
        // The dock as the shell builds it: pictures come from the store's files.
        f.view = std::make_unique<SidePanelView>(
            f.model, SidePanelCellServices{
                         f.executor,
                         f.thumbnails,
                         [&f](const ClipboardItem& item) { return f.store.imageURL(item); },
                         {},
                         {},
                         {}});
        f.view->resize(860, 230);
        f.view->show();
        const QByteArray bytes = [] {
            QImage image(400, 300, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            return png;
        }();
        f.clock.advance(1);
        f.store.addImage(ImageData(bytes.begin(), bytes.end()), std::string("org.example.shot"),
                         std::string("Shot"), std::nullopt, std::string("400×300"));
        f.executor.drain();
        f.view->sync();
        QCoreApplication::processEvents();
        SidePanelList& list = f.view->list();
        QVERIFY(list.cellCount() >= 2);
        QWidget* viewport = list.viewport();
        for (int i = 0; i < 2; ++i) {
            QWidget* card = list.cell(i);
            QCOMPARE(card->size(), QSize(190, 105));
            const QRect shown(card->mapTo(viewport, QPoint()), card->size());
            QVERIFY2(viewport->rect().contains(shown),
                     qPrintable(QStringLiteral("%1,%2 %3x%4 in %5")
                                    .arg(shown.x())
                                    .arg(shown.y())
                                    .arg(shown.width())
                                    .arg(shown.height())
                                    .arg(viewport->height())));
        }
        QVERIFY(f.inView(list).bottom() < f.view->footer().mapTo(f.view.get(), QPoint()).y());
        // Inside the image's card nothing lies over anything else: the picture gives way to
        // the lines below it.
        QWidget* card = list.cell(0);
        QVERIFY(card->findChild<QWidget*>(QStringLiteral("thumbnail")));
        std::vector<QRect> parts;
        for (QWidget* part : card->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!part->isVisible() || part->size().isEmpty())
                continue;
            QVERIFY(card->rect().contains(part->geometry()));
            for (const QRect& other : parts)
                QVERIFY2(!other.intersects(part->geometry()), qPrintable(part->objectName()));
            parts.push_back(part->geometry());
        }
    }
};

TANDLE_QTEST_MAIN(SidePanelViewTest);
#include "SidePanelViewTest.moc"
