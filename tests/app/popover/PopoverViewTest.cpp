#include "tandle/popover/PopoverView.h"
#include "app/rows/RowFixture.h"
#include "support/PaintLog.h"
#include "support/QtTestRegistry.h"
#include "tandle/popover/CategoryBar.h"
#include "tandle/popover/HistoryRow.h"
#include "tandle/popover/PopoverHeader.h"
#include "tandle/popover/PopoverHistoryList.h"
#include "tandle/popover/PopoverLayout.h"
#include "tandle/presentation/PopoverPanel.h"

#include "support/ScriptedDialogs.h"
#include "tandle/popover/PopoverPieceSet.h"
#include "tandle/popover/PopoverTags.h"
#include "tandle/popover/PopoverToolbar.h"
#include "tandle/popover/RowContextMenu.h"
#include "tandle/popover/StackBar.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace tandle;
using tandle::test::RowFixture;

namespace {

// The real widget in its real panel, shown and key; keys come as the window system delivers
// them, to the panel's window, which asks its hook before the focused widget.
struct ViewFixture : RowFixture {
    PopoverPanel panel{QSize(popoverWidth, popoverHeight), 10, *defaults};
    PopoverView* viewWidget = new PopoverView(
        PopoverLayoutServices{env, *defaults, {}, {}, [this] { return clock.now(); }, {}});
    PopoverView& view = *viewWidget;
    bool shownAndKey = false;

    ViewFixture() {
        view.hostIn(panel);
        panel.makeKeyAndOrderFront();
        shownAndKey = QTest::qWaitForWindowActive(&panel);
        settle();
        services.log.clear();
    }
    // The main queue's turn, then the layout's coalesced redraw.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            executor.runMain();
            QCoreApplication::processEvents();
        }
    }
    QLineEdit& field() { return *view.searchField(); }
    int rowCount() { return view.list()->shownCount(); }
    HistoryRow& firstRow() { return *view.list()->builtRows().front(); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(panel.windowHandle(), key, modifiers);
        settle();
    }
    void type(const QString& text) {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, panel.windowHandle(), Qt::Key(c.toUpper().unicode()),
                                QString(c), Qt::NoModifier);
        settle();
    }
};

// The popover with its real bars (category row, stack bar), in its real panel, shown and key.
struct BarsFixture : RowFixture {
    tandle::test::ScriptedDialogs dialogs;
    PopoverTags tags{model, store, dialogs};
    PopoverPanel panel{QSize(popoverWidth, popoverHeight), 10, *defaults};
    PopoverView* view = nullptr;

    BarsFixture() {
        tagSubmenu = [this](const ClipboardItem& item) { return tags.rowTagSubmenu(item); };
        PopoverPieceServices pieces{rowActions, *defaults, tags, {}, [] {}, [] {}};
        view = new PopoverView(PopoverLayoutServices{env,
                                                     *defaults,
                                                     {},
                                                     [] { return false; },
                                                     [this] { return clock.now(); },
                                                     popoverPieces(pieces)});
        view->hostIn(panel);
        panel.makeKeyAndOrderFront();
        // The tests' own checks fail on what follows; say why here.
        if (!QTest::qWaitForWindowActive(&panel))
            qWarning("the panel did not become active");
        settle();
    }
    void settle() {
        for (int i = 0; i < 3; ++i) {
            executor.runMain();
            QCoreApplication::processEvents();
        }
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(panel.windowHandle(), key, modifiers);
        settle();
    }
    // The bars have no meta-object of their own: found by their C++ type.
    template <typename T> T* find() {
        for (QWidget* widget : view->findChildren<QWidget*>())
            if (auto* found = dynamic_cast<T*>(widget))
                return found;
        return nullptr;
    }
};

// Marks of the Mac that must never reach the popover's texts: key glyphs and place names.
const QStringList& macMarks() {
    static const QStringList marks{
        QStringLiteral("⌘"),        QStringLiteral("⌃"),      QStringLiteral("⌥"),
        QStringLiteral("⇧"),        QStringLiteral("↩"),      QStringLiteral("⌫"),
        QStringLiteral("⌦"),        QStringLiteral("⎋"),      QStringLiteral("⇥"),
        QStringLiteral("⌅"),        QStringLiteral("Finder"), QStringLiteral("System Settings"),
        QStringLiteral("menu bar"), QStringLiteral("macOS"),  QStringLiteral("Command-")};
    return marks;
}

// Every text a user can read in the popover: widgets' texts, tool tips and accessible names,
// and every menu as it opens, with its shortcuts as the menu shows them.
struct TextWalk {
    QStringList texts;

    void add(const QString& where, const QString& text) {
        if (!text.isEmpty())
            texts << where + QStringLiteral(": ") + text;
    }
    void menu(const QString& where, QMenu& m) {
        emit m.aboutToShow();
        for (QAction* a : m.actions()) {
            add(where, a->text());
            add(where, a->toolTip());
            add(where, a->shortcut().toString(QKeySequence::NativeText));
            if (a->menu())
                menu(where + " > " + a->text(), *a->menu());
        }
    }
    void entries(const QString& where, const MenuEntries& entries) {
        QMenu m;
        fillMenu(m, entries);
        menu(where, m);
    }
    void widgets(QWidget& root) {
        for (QWidget* w : root.findChildren<QWidget*>()) {
            const QString where = QString::fromLatin1(w->metaObject()->className());
            add(where, w->toolTip());
            add(where, w->accessibleName());
            if (auto* label = qobject_cast<QLabel*>(w))
                add(where, label->text());
            if (auto* button = qobject_cast<QAbstractButton*>(w))
                add(where, button->text());
            if (auto* field = qobject_cast<QLineEdit*>(w))
                add(where, field->placeholderText());
            if (auto* tool = qobject_cast<QToolButton*>(w); tool && tool->menu())
                menu(where + " menu", *tool->menu());
        }
    }
    QStringList offending() const {
        QStringList out;
        for (const QString& text : texts)
            for (const QString& mark : macMarks())
                if (text.contains(mark))
                    out << text;
        return out;
    }
};

} // namespace

class PopoverViewTest : public QObject {
    Q_OBJECT

private slots:
    void theSearchFieldHasTheFocusAndTypingFiltersTheList() {
        ViewFixture f;
        QVERIFY(f.shownAndKey);
        QVERIFY(f.field().hasFocus());
        QCOMPARE(f.rowCount(), 5);
        // Becoming key put the popover's handler into the panel's hook.
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QVERIFY(f.panel.onKeyDown && f.panel.onKeyDown(right));
        QCOMPARE(f.model.state().selectedCategory, ItemCategory::favorites);
        f.key(Qt::Key_Left);
        QCOMPARE(f.model.state().selectedCategory, ItemCategory::all);
        f.type("note c");
        QCOMPARE(f.model.state().query, std::string("note c"));
        QCOMPARE(f.rowCount(), 1);
        QCOMPARE(f.firstRow().item().text, std::optional<std::string>("note c"));
    }

    // A text far longer than the main thread reads, newest, holding the query at its end: a
    // search lists the short row that holds it at once, and the long one joins it when the
    // page, read on the thread apart, lands.
    void aSearchReadApartIsDrawnWhenItLands() {
        ViewFixture f;
        f.addTexts({std::string(3'000'000, 'x') + " note c"});
        f.executor.drain(); // its row is written apart
        f.settle();
        QCOMPARE(f.rowCount(), 6);
        f.type("note c");
        QCOMPARE(f.rowCount(), 1);
        QCOMPARE(f.firstRow().item().text, std::optional<std::string>("note c"));
        f.executor.drain(); // the reads apart
        f.settle();
        QCOMPARE(f.rowCount(), 2);
        QVERIFY(f.firstRow().item().isTextTruncated);
    }

    // Keys pressed while that page is read wait for it, wired as the program wires its panels:
    // the arrow then highlights the row found, and the delete takes that row, not the newest
    // one the list held before the search.
    void keysPressedBeforeASearchLandsActOnItsRows() {
        ViewFixture f;
        QVERIFY(f.shownAndKey);
        f.panel.setListIsComing([&store = f.store] { return store.isSearchingApart(); });
        const Connection landed = f.store.changed.connect([&f] { f.panel.listMayHaveLanded(); });
        f.addTexts({std::string(3'000'000, 'x') + " note zte c"});
        f.executor.drain(); // its row is written apart
        f.settle();
        f.type("note c");
        QCOMPARE(f.rowCount(), 1); // the short row at once; the long one is read apart
        f.key(Qt::Key_Down);
        f.key(Qt::Key_Backspace, Qt::ControlModifier);
        f.key(Qt::Key_Backspace, Qt::ControlModifier);
        // Waiting behind the arrow: the field still holds the query, nothing is deleted.
        QCOMPARE(f.field().text(), QStringLiteral("note c"));
        QCOMPARE(f.store.items.get().size(), std::size_t(6));
        f.executor.drain();
        f.settle();
        QCOMPARE(f.field().text(), QString());
        QCOMPARE(f.store.items.get().size(), std::size_t(5));
        for (const ClipboardItem& item : f.store.items.get())
            QVERIFY(item.text != std::optional<std::string>("note c"));
    }

    void arrowsMoveTheCaretInTextUntilARowIsHighlighted() {
        ViewFixture f;
        QVERIFY(f.shownAndKey);
        f.type("note");
        f.key(Qt::Key_Left);
        QCOMPARE(f.field().cursorPosition(), 3);
        QCOMPARE(f.model.state().selectedCategory, ItemCategory::all);
        f.key(Qt::Key_Down);
        QCOMPARE(f.letter(*f.model.state().selectedID), QStringLiteral("a"));
        f.key(Qt::Key_Down);
        QCOMPARE(f.letter(*f.model.state().selectedID), QStringLiteral("b"));
        QCOMPARE(f.field().cursorPosition(), 3);
        f.key(Qt::Key_Right); // now the panel's hook takes it: the category changes
        QCOMPARE(f.model.state().selectedCategory, ItemCategory::favorites);
        QCOMPARE(f.field().cursorPosition(), 3);
        f.key(Qt::Key_Left, Qt::ShiftModifier); // Shift: ordinary text editing
        QCOMPARE(f.field().selectedText(), QStringLiteral("t"));
        QCOMPARE(f.model.state().selectedCategory, ItemCategory::favorites);
    }

    // Shown again, the popover offers its kept search selected: typing replaces it.
    void aNewShowingOffersTheKeptSearchToReplace() {
        ViewFixture f;
        QVERIFY(f.shownAndKey);
        f.type("note");
        QCOMPARE(f.field().selectedText(), QString());
        f.panel.orderOut();
        QWidget editor; // where the focus went meanwhile
        editor.show();
        editor.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        f.settle();
        f.panel.makeKeyAndOrderFront();
        QVERIFY(QTest::qWaitForWindowActive(&f.panel));
        f.settle();
        QCOMPARE(f.field().text(), QStringLiteral("note"));
        QVERIFY(f.field().hasFocus());
        QCOMPARE(f.field().selectedText(), QStringLiteral("note"));
        f.type("zebra");
        QCOMPARE(f.model.state().query, std::string("zebra"));
    }

    // The panel takes the keyboard while another piece of it holds the focus (a click in it
    // before it was hidden): the field takes the focus at once, with the kept search selected,
    // so keys the window system already queued replace it. The toolkit's own handling of the
    // window's activation, which drops the selection of a field without the focus, keeps it.
    void theFieldTakesTheKeyboardWithThePanel() {
        ViewFixture f;
        QVERIFY(f.shownAndKey);
        f.type("note");
        f.view.setFocus(Qt::MouseFocusReason);
        f.settle();
        QVERIFY(!f.field().hasFocus());
        QVERIFY(!f.model.state().isSearchFocused);
        emit f.panel.becameKey();
        QVERIFY(f.field().hasFocus());
        QEvent activated(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&f.field(), &activated);
        QCoreApplication::processEvents();
        QCOMPARE(f.field().selectedText(), QStringLiteral("note"));
        f.type("zebra");
        QCOMPARE(f.model.state().query, std::string("zebra"));
    }

    void ctrlBackspaceEmptiesTheFieldThenDeletesTheTarget() {
        ViewFixture f;
        QVERIFY(f.shownAndKey);
        f.type("note");
        f.key(Qt::Key_Down);
        f.key(Qt::Key_Down);
        f.key(Qt::Key_Backspace, Qt::ControlModifier);
        QCOMPARE(f.field().text(), QString());
        QCOMPARE(f.model.state().query, std::string());
        QCOMPARE(f.store.items.get().size(), std::size_t(5));
        f.key(Qt::Key_Backspace, Qt::ControlModifier);
        QCOMPARE(f.shown(), QStringLiteral("acde"));
        QCOMPARE(f.rowCount(), 4);
        f.key(Qt::Key_Backspace); // a plain backspace in an empty field deletes nothing
        QCOMPARE(f.shown(), QStringLiteral("acde"));
    }

    void ctrlASelectsTheTextUnlessRowsArePicked() {
        ViewFixture f;
        QVERIFY(f.shownAndKey);
        f.type("note");
        f.key(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(f.field().selectedText(), QStringLiteral("note"));
        QVERIFY(f.model.state().staging.isEmpty());

        f.key(Qt::Key_End);
        f.key(Qt::Key_K, Qt::ControlModifier); // picks the first row and starts picking
        f.key(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(f.letters(f.model.state().staging.picks()), QStringLiteral("abcde"));
        QCOMPARE(f.field().selectedText(), QString());
    }

    // The whole popover with its real bars, rows of every kind, picking, the stack bar, its help
    // and every menu: no text shows a Mac key glyph or place name.
    void noTextShowsAMacKeyGlyphOrPlaceName() {
        RowFixture f("");
        tandle::test::ScriptedDialogs dialogs;
        PopoverTags tags(f.model, f.store, dialogs);
        f.store.createTag("Work");
        f.addText("ls -la /tmp", std::string("org.example.Terminal"), std::string("Terminal"));
        f.addText("/usr/share/doc/readme.txt", std::string("org.example.Files"),
                  std::string("Files"));
        f.addText("https://example.org/page", std::string("org.example.Web"), std::string("Web"));
        f.addText("#ff8800", std::string("org.example.Paint"), std::string("Paint"));
        f.addText(std::string(600, 'x'), std::nullopt, std::nullopt);
        const ClipboardItem gone = f.addFile("/nonexistent/report.pdf");
        f.services.missing.insert(gone.id);
        f.executor.drain();

        PopoverPanel panel(QSize(popoverWidth, popoverHeight), 10, *f.defaults);
        PopoverPieceServices pieces{f.rowActions, *f.defaults, tags, {}, [] {}, [] {}};
        auto* view = new PopoverView(PopoverLayoutServices{f.env,
                                                           *f.defaults,
                                                           {},
                                                           [] { return false; },
                                                           [&f] { return f.clock.now(); },
                                                           popoverPieces(pieces)});
        view->hostIn(panel);
        panel.show();
        TextWalk walk;
        const auto settle = [&f] {
            for (int i = 0; i < 3; ++i) {
                f.executor.runMain();
                QCoreApplication::processEvents();
            }
        };
        const auto walkEverything = [&](const QString& state) {
            settle();
            walk.widgets(panel);
            for (HistoryRow* row : view->list()->builtRows()) {
                walk.add(state + " hint", row->presentation().shortcutHint);
                walk.entries(state + " row menu", rowContextMenu(row->item(), f.rowActions));
                walk.entries(state + " more menu", moreActionsMenu(row->item(), f.rowActions));
                walk.entries(state + " row tags", tags.rowTagSubmenu(row->item()));
            }
            walk.entries(state + " tags tab", tags.tagsTabMenu());
            walk.entries(state + " tag picks", tags.tagSelectedItemsMenu());
            for (const CustomTag& tag : f.store.folders.get())
                walk.entries(state + " tag chip", tags.tagChipMenu(tag));
            walk.entries(state + " stack mode", stackModeMenu(f.model, *f.defaults));
        };
        walkEverything("list");
        f.model.update([](PopoverState& s) { s.selectedCategory = ItemCategory::tags; });
        walkEverything("tags");
        f.model.update([](PopoverState& s) { s.selectedCategory = ItemCategory::all; });
        for (const ClipboardItem& item : f.store.items.get())
            f.model.handleRowClick(item, true, false);
        f.model.update([](PopoverState& s) { s.showingStackHelp = true; });
        walkEverything("picking");
        f.pasteStack.start(f.store.items.get(), false);
        walkEverything("stack");

        QVERIFY(walk.texts.size() > 50);
        // The shared table's forms do appear.
        QVERIFY(walk.texts.filter(QStringLiteral("Reveal in File Manager")).size() > 0);
        QVERIFY(walk.texts.filter(QStringLiteral("Ctrl+")).size() > 0);
        QVERIFY2(walk.offending().isEmpty(), qPrintable(walk.offending().join('\n')));
    }

    void returnPastesAndEscapeHides() {
        ViewFixture f;
        QVERIFY(f.shownAndKey);
        f.key(Qt::Key_Down);
        f.key(Qt::Key_Down);
        f.key(Qt::Key_Return);
        QCOMPARE(f.logText(), QStringLiteral("copy note b toast; hide reactivate"));
        f.services.log.clear();
        f.key(Qt::Key_Escape);
        QCOMPARE(f.logText(), QStringLiteral("hide reactivate"));
    }

    void spaceIsTypedAfterTextAndPreviewsInAnEmptyField() {
        ViewFixture f;
        QVERIFY(f.shownAndKey);
        f.key(Qt::Key_Space);
        QCOMPARE(f.logText(), QStringLiteral("preview note a"));
        QCOMPARE(f.field().text(), QString());
        f.type("no");
        f.key(Qt::Key_Space);
        QCOMPARE(f.field().text(), QStringLiteral("no "));
    }

    void scrollingToTheLastRowsPagesOlderRowsIn() {
        ViewFixture f;
        f.settle(); // the five rows shown at first asked already, for nothing older
        std::vector<std::string> texts;
        for (int i = 0; i < 40; ++i)
            texts.push_back("older " + std::to_string(i));
        f.addTexts(texts);
        f.store.resetToInitialPage();
        f.settle();
        QCOMPARE(f.rowCount(), 30);
        QScrollBar* bar = f.view.list()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        f.settle();
        QCOMPARE(f.rowCount(), 30); // the first rows in view ask for nothing
        // Rows are built as the list scrolls towards them: scroll until the last is in view.
        for (int i = 0; i < 40 && f.rowCount() == 30; ++i) {
            bar->setValue(bar->maximum());
            f.settle();
        }
        QCOMPARE(f.rowCount(), 45);
    }

    void theClearButtonEmptiesTheSearch() {
        ViewFixture f;
        auto* clear = f.field().findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"));
        QVERIFY(clear);
        QCOMPARE(clear->toolTip(), QStringLiteral("Clear search"));
        f.type("note b");
        QCOMPARE(f.rowCount(), 1);
        QToolButton* button = nullptr;
        for (QToolButton* b : f.field().findChildren<QToolButton*>())
            if (b->defaultAction() == clear)
                button = b;
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        f.settle();
        QCOMPARE(f.model.state().query, std::string());
        QCOMPARE(f.rowCount(), 5);
    }

    void theHighlightedRowIsDrawnUntilItFades() {
        ViewFixture f;
        QVERIFY(f.shownAndKey);
        f.key(Qt::Key_Down);
        QCOMPARE(f.letter(f.firstRow().item().id), QStringLiteral("a"));
        QVERIFY(f.firstRow().presentation().highlighted);
        const QColor lit = f.firstRow().colors().fill;
        f.executor.advance(PopoverModel::highlightDimDelay);
        f.settle();
        QVERIFY(!f.firstRow().presentation().highlighted);
        QVERIFY(f.firstRow().colors().fill != lit);
    }

    // A move of the highlight draws again the row it left and the row it reached: not the other
    // rows (presented again, their actions detected anew, and drawn) nor the bars around them.
    void movingTheHighlightDrawsOnlyItsTwoRows() {
        BarsFixture f;
        f.key(Qt::Key_Down);
        const std::vector<HistoryRow*> rows = f.view->list()->builtRows();
        QCOMPARE(rows.size(), std::size_t(5));
        QVERIFY(rows[0]->presentation().highlighted);
        std::vector<QWidget*> watched(rows.begin(), rows.end());
        for (QWidget* bar :
             std::initializer_list<QWidget*>{f.find<CategoryBar>(), f.find<PopoverToolbar>()}) {
            QVERIFY(bar && bar->isVisible());
            watched.push_back(bar);
        }
        test::PaintLog log(watched);
        f.key(Qt::Key_Down);
        QVERIFY(!rows[0]->presentation().highlighted);
        QVERIFY(rows[1]->presentation().highlighted);
        QVERIFY(log.drew(rows[0]));
        QVERIFY(log.drew(rows[1]));
        for (std::size_t i = 2; i < watched.size(); ++i)
            QVERIFY2(!log.drew(watched[i]), qPrintable(QString::number(i)));
    }

    // Beside the highlight, a change of the history draws every row again: a renamed tag shows
    // on its row, although the popover's own state stays as it was.
    void aRenamedTagShowsOnItsRowAfterHighlightMoves() {
        BarsFixture f;
        f.key(Qt::Key_Down);
        const CustomTag tag = f.store.createFolder("Work");
        const ClipboardItem third = f.view->list()->builtRows()[2]->item();
        f.store.setItemFolder(third, tag.id);
        f.settle();
        f.key(Qt::Key_Down);
        HistoryRow* row = f.view->list()->row(third.id);
        QVERIFY(row);
        QCOMPARE(row->presentation().tagName, std::optional<QString>(QStringLiteral("Work")));
        f.store.renameFolder(tag.id, "Home");
        f.settle();
        QCOMPARE(row->presentation().tagName, std::optional<QString>(QStringLiteral("Home")));
    }

    // The pointer rests on a row while the search changes the rows under it, after the row's
    // menu was closed with Escape: the rows shown or hidden there get their enter or leave at
    // once, and every row is placed afresh for the new search.
    void rowsChangingUnderThePointerAfterTheRowMenu() {
        ViewFixture f;
        f.type("note d");
        QCOMPARE(f.rowCount(), 1);
        QWindow* window = f.panel.windowHandle();
        const QPoint at = f.firstRow().mapTo(&f.panel, QPoint(40, 12));
        QCursor::setPos(window->mapToGlobal(at));
        QTest::mouseMove(window, at);
        QCOMPARE(f.letterOr(f.model.state().hoveredID), QStringLiteral("d"));
        QTest::mouseClick(window, Qt::RightButton, {}, at);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QTest::keyClick(menu, Qt::Key_Escape);
        QVERIFY(!QApplication::activePopupWidget());
        f.key(Qt::Key_Backspace);
        QCOMPARE(f.model.state().query, std::string("note "));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(f.rowCount(), 5);
        const std::vector<HistoryRow*> rows = f.view.list()->builtRows();
        QCOMPARE(rows.size(), std::size_t(5));
        QString shown;
        for (HistoryRow* row : rows)
            shown += f.letter(row->item().id);
        QCOMPARE(shown, QStringLiteral("abcde"));
    }

    // The list is driven from the search field while the caret stays in it: after a click on a
    // category tab, or an action from a row's menu, what is typed goes on into the field.
    void theKeyboardStaysInTheSearchFieldAfterClicks_data() {
        QTest::addColumn<QString>("click");
        QTest::addColumn<QString>("action");
        QTest::newRow("a category tab") << QStringLiteral("tab") << QString();
        QTest::newRow("favorite") << QStringLiteral("row menu") << QStringLiteral("Favorite Item");
        QTest::newRow("unfavorite")
            << QStringLiteral("row menu") << QStringLiteral("Unfavorite Item");
        QTest::newRow("add tag") << QStringLiteral("row menu") << QStringLiteral("Add Tag>Work");
        QTest::newRow("remove tag")
            << QStringLiteral("row menu") << QStringLiteral("Change Tag>Remove Tag");
    }
    void theKeyboardStaysInTheSearchFieldAfterClicks() {
        QFETCH(QString, click);
        QFETCH(QString, action);
        BarsFixture f;
        const CustomTag work = f.store.createTag("Work");
        if (action.startsWith(QStringLiteral("Unfavorite")))
            f.store.toggleFavorite(f.row('a'));
        if (action.startsWith(QStringLiteral("Change Tag")))
            f.store.setItemTag(f.row('a'), work.id);
        f.settle();
        QLineEdit* field = f.view->searchField();
        QVERIFY(field->hasFocus());
        QWindow* window = f.panel.windowHandle();
        const auto clickAt = [window, &f](QWidget& target, Qt::MouseButton button) {
            const QPoint at = target.mapTo(&f.panel, target.rect().center());
            QTest::mouseMove(window, at);
            QTest::mouseClick(window, button, {}, at);
        };
        if (click == QStringLiteral("tab")) {
            auto* bar = f.find<CategoryBar>();
            QVERIFY(bar);
            clickAt(*bar->tab(ItemCategory::favorites), Qt::LeftButton);
            f.settle();
            QCOMPARE(f.model.state().selectedCategory, ItemCategory::favorites);
            f.key(Qt::Key_Left); // back to every row, as a key in the field
        } else {
            HistoryRow* row = f.view->list()->row(f.row('a').id);
            QVERIFY(row);
            clickAt(*row, Qt::RightButton);
            // The menu's entries, one level at a time, clicked as the pointer would.
            // A submenu opens a moment after its entry is clicked.
            const auto entryOnTop = [](const QString& title) -> QAction* {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                for (QAction* a : menu ? menu->actions() : QList<QAction*>())
                    if (a->text() == title)
                        return a;
                return nullptr;
            };
            for (const QString& title : action.split(u'>')) {
                QTRY_VERIFY2(entryOnTop(title), qPrintable(title));
                QAction* entry = entryOnTop(title);
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                const QPoint at = menu->actionGeometry(entry).center();
                QTest::mouseMove(menu, at);
                QTest::mouseClick(menu, Qt::LeftButton, {}, at);
            }
            f.settle();
            QVERIFY(!QApplication::activePopupWidget());
            const ClipboardItem a = f.row('a');
            QCOMPARE(a.isFavorite, action == QStringLiteral("Favorite Item"));
            QCOMPARE(a.folderID.has_value(), action.startsWith(QStringLiteral("Add Tag")));
        }
        QVERIFY(field->hasFocus());
        for (const QChar c : QStringLiteral("note c"))
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
        f.settle();
        QCOMPARE(f.model.state().query, std::string("note c"));
        QCOMPARE(field->text(), QStringLiteral("note c"));
    }

    // "New note" and "All Apps" never hold the keyboard: after the composer closes, or an
    // application is chosen, no focus frame is left on them.
    void theHeaderButtonsKeepNoFocusFrame() {
        BarsFixture f;
        auto* bar = f.find<CategoryBar>();
        QVERIFY(bar && f.view->layout());
        QToolButton* note = f.view->layout()->header()->newNoteButton();
        QToolButton* apps = bar->appFilterButton();
        note->click();
        f.settle();
        QVERIFY(f.model.state().noteDraft.has_value());
        f.key(Qt::Key_Escape);
        QVERIFY(!f.model.state().noteDraft.has_value());
        QVERIFY(!note->hasFocus());
        QVERIFY(!apps->hasFocus());
        // Neither is a stop of the window's focus chain, where a closing field hands the
        // keyboard on.
        for (QWidget* button : {static_cast<QWidget*>(note), static_cast<QWidget*>(apps)})
            QVERIFY(!(button->focusPolicy() & Qt::TabFocus));
        QWidget* stop = f.panel.nextInFocusChain();
        for (int i = 0; i < 500 && stop != &f.panel; ++i, stop = stop->nextInFocusChain())
            QVERIFY(!(stop == note || stop == apps) || !(stop->focusPolicy() & Qt::TabFocus));
        // Its menu takes the pointer's leave, so the button may still think it lies under the
        // pointer when the menu is gone: a borderless button draws the same either way.
        const QImage plain = apps->grab().toImage();
        apps->setAttribute(Qt::WA_UnderMouse, true);
        const QImage hovered = apps->grab().toImage();
        apps->setAttribute(Qt::WA_UnderMouse, false);
        QCOMPARE(hovered, plain);
    }

    // The stack bar's "Paste All" shows its whole label, its symbol clear of the bar's edge;
    // the mode menu and the start area show whole beside it.
    void theStackBarShowsPasteAllWhole() {
        BarsFixture f;
        for (const char c : std::string("abc"))
            f.model.handleRowClick(f.row(c), true, false);
        f.settle();
        auto* stack = f.find<StackBar>();
        QVERIFY(stack && stack->isVisible());
        QPushButton* pasteAll = stack->pasteAllButton();
        for (QWidget* part : pasteAll->findChildren<QWidget*>()) {
            if (!part->isVisible())
                continue;
            QVERIFY2(
                part->x() >= 4 && part->geometry().right() < pasteAll->width(),
                qPrintable(part->objectName() +
                           QStringLiteral(" at %1 of %2").arg(part->x()).arg(pasteAll->width())));
        }
        QVERIFY(QRect(stack->mapTo(&f.panel, QPoint()), stack->size()).right() < f.panel.width());
        for (QWidget* part : stack->startButton()->findChildren<QWidget*>())
            if (part->isVisible())
                QVERIFY(part->x() >= 0 && part->geometry().right() < stack->startButton()->width());
        for (QToolButton* mode : stack->findChildren<QToolButton*>())
            if (mode->isVisible())
                QVERIFY(mode->width() >= mode->iconSize().width() + 3 +
                                             mode->fontMetrics().horizontalAdvance(mode->text()));
    }
};

TANDLE_QTEST_MAIN(PopoverViewTest);
#include "PopoverViewTest.moc"
