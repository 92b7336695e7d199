#include "PopoverFixture.h"

#include "tandle/popover/PopoverView.h"
#include "tandle/shell/PopoverPanel.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace tandle;
using tandle::test::PopoverFixture;

namespace {

// The real widget in its real panel, shown and key; keys come as the window system delivers
// them, to the panel's window, which asks its hook before the focused widget.
struct ViewFixture : PopoverFixture {
    PopoverPanel panel{QSize(360, 480), 10, *defaults};
    PopoverView* viewWidget = new PopoverView(model);
    PopoverView& view = *viewWidget;
    bool shownAndKey = false;

    ViewFixture() {
        view.hostIn(panel);
        panel.makeKeyAndOrderFront();
        shownAndKey = QTest::qWaitForWindowActive(&panel);
        services.log.clear();
    }
    QLineEdit& field() { return *view.searchField(); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(panel.windowHandle(), key, modifiers);
        executor.runMain();
    }
    void type(const QString& text) {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, panel.windowHandle(), Qt::Key(c.toUpper().unicode()),
                                QString(c), Qt::NoModifier);
        executor.runMain();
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
        QCOMPARE(f.view.list()->count(), 5);
        // Becoming key put the popover's handler into the panel's hook.
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QVERIFY(f.panel.onKeyDown && f.panel.onKeyDown(right));
        QCOMPARE(f.model.state().selectedCategory, ItemCategory::favorites);
        f.key(Qt::Key_Left);
        QCOMPARE(f.model.state().selectedCategory, ItemCategory::all);
        f.type("note c");
        QCOMPARE(f.model.state().query, std::string("note c"));
        QCOMPARE(f.view.list()->count(), 1);
        QCOMPARE(f.view.list()->item(0)->text(), QStringLiteral("note c"));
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
        QCOMPARE(f.view.list()->count(), 4);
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
        f.panel.resize(360, 200);          // fewer than twenty rows in view
        QCoreApplication::processEvents(); // lays the smaller window out
        f.executor.runMain(); // the five rows shown at first asked already, for nothing older
        std::vector<std::string> texts;
        for (int i = 0; i < 40; ++i)
            texts.push_back("older " + std::to_string(i));
        f.addTexts(texts);
        f.store.resetToInitialPage();
        f.executor.runMain();
        QCOMPARE(f.view.list()->count(), 30);
        QScrollBar* bar = f.view.list()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        f.executor.runMain();
        QCOMPARE(f.view.list()->count(), 30); // the first rows in view ask for nothing
        bar->setValue(bar->maximum());
        f.executor.runMain();
        QCOMPARE(f.view.list()->count(), 45);
    }

    void theClearButtonEmptiesTheSearch() {
        ViewFixture f;
        auto* clear = f.field().findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"));
        QVERIFY(clear);
        QCOMPARE(clear->toolTip(), QStringLiteral("Clear search"));
        f.type("note b");
        QCOMPARE(f.view.list()->count(), 1);
        QToolButton* button = nullptr;
        for (QToolButton* b : f.field().findChildren<QToolButton*>())
            if (b->defaultAction() == clear)
                button = b;
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(f.model.state().query, std::string());
        QCOMPARE(f.view.list()->count(), 5);
    }

    void theHighlightedRowIsDrawnUntilItFades() {
        ViewFixture f;
        QVERIFY(f.shownAndKey);
        f.key(Qt::Key_Down);
        const QBrush highlighted = f.view.list()->item(0)->background();
        QCOMPARE(highlighted.color(), f.view.palette().highlight().color());
        f.executor.advance(PopoverModel::highlightDimDelay);
        QCOMPARE(f.view.list()->item(0)->background().style(), Qt::NoBrush);
    }
};

QTEST_MAIN(PopoverViewTest)
#include "PopoverViewTest.moc"
