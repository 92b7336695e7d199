#include "tandle/popover/PopoverView.h"
#include "app/rows/RowFixture.h"
#include "support/QtTestRegistry.h"
#include "tandle/popover/HistoryRow.h"
#include "tandle/popover/PopoverHistoryList.h"
#include "tandle/presentation/PopoverPanel.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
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
};

TANDLE_QTEST_MAIN(PopoverViewTest);
#include "PopoverViewTest.moc"
