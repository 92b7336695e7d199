/*
 * Tests the bar for picked rows, its mode menu and the banner that cancels a running stack. The
 * usual path is to pick rows by letter, press a real button or call the model, and let the
 * executor run the main queue. The outcome is then read from the action log, the staging, the
 * paste stack and the floating HUD's own log. The title functions are also checked directly, and
 * the last widget test counts style changes to see which colour restyles which part.
 */
#include "tandle/popover/StackBar.h"
#include "app/rows/RowFixture.h"
#include "core/paste/PasteDelimiter.h"
#include "core/paste/PasteStack.h"
#include "support/QtTestRegistry.h"
#include "tandle/popover/PopoverLayoutRules.h"

#include <QTest>

using namespace tandle;
using namespace tandle::test;

namespace {

// The base is built first and destroyed last, so the model and defaults that the bar and banner
// use outlive both. The bar's two empty arguments are its colour sources, which the restyling test
// fills in.
struct StackFixture : RowFixture {
    StackBar bar{model, *defaults, {}, {}};
    StackCancelBanner banner{model};
};

// Counts the style changes a widget receives: each set style sheet re-polishes it.
class StyleChanges : public QObject {
public:
    // Qt drops an event filter when the filter object dies, so the counter may go before the
    // widget it watches.
    explicit StyleChanges(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::StyleChange)
            ++count;
        // False passes the event on, so counting a style change does not stop it from taking
        // effect.
        return false;
    }
};

} // namespace

class StackBarTest : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs the stored setting with the text expected from the picks c, a, d.
    void pasteAllMergesThePicksInPickOrder_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("joined");
        QTest::newRow("newline") << "\n"
                                 << "note c\nnote a\nnote d";
        QTest::newRow("comma") << ", "
                               << "note c, note a, note d";
        QTest::newRow("space") << " "
                               << "note c note a note d";
        QTest::newRow("tab") << "\t"
                             << "note c\tnote a\tnote d";
        QTest::newRow("semicolon") << "; "
                                   << "note c; note a; note d";
        // A bare comma is not the comma and space that the comma choice stores, so it counts as
        // unknown and the lines are joined with newlines.
        QTest::newRow("unknown reads newline") << ","
                                               << "note c\nnote a\nnote d";
    }
    void pasteAllMergesThePicksInPickOrder() {
        QFETCH(QString, stored);
        QFETCH(QString, joined);
        StackFixture f;
        // The bar already exists here, so a delimiter read once at its construction would fail
        // every row but the newline ones.
        f.defaults->set("pasteAllDelimiter", stored);
        // This order differs from the list's a, c, d, so a merge in list order would be caught.
        f.pick("cad");
        QTest::mouseClick(f.bar.pasteAllButton(), Qt::LeftButton);
        f.executor.runMain();
        // The merge and its toast come before the panel hides and the previous window is
        // reactivated.
        QCOMPARE(f.logText(), "merge " + joined + " toast; hide reactivate");
        QVERIFY(f.model.state().staging.isEmpty());
        QVERIFY(!f.model.state().isSelecting);
    }

    // The filter shows only row c while the picks are a and b, so there is nothing visible to
    // merge. The two picks stay, ready for when the filter is cleared.
    void pasteAllWithEveryPickFilteredOutDoesNothing() {
        StackFixture f;
        f.pick("ab");
        f.type("note c");
        f.model.pasteAllPicked();
        QCOMPARE(f.logText(), QString());
        QCOMPARE(f.model.state().staging.count(), std::size_t(2));
    }

    void startingAStackLoadsThePicksAndCopiesTheFirst() {
        StackFixture f;
        f.pick("dbe");
        f.type("note b"); // a stack also takes picks the filter hides
        QTest::mouseClick(f.bar.startButton(), Qt::LeftButton);
        f.executor.runMain();
        // Only b passes the filter, yet all three picks are loaded, and the first one picked, d,
        // is the one copied.
        QCOMPARE(f.pasteStack.total(), 3);
        QVERIFY(f.pasteStack.isActive());
        QCOMPARE(f.logText(), QStringLiteral("copy note d toast; hide reactivate"));
        QCOMPARE(f.hud, std::vector<std::string>{"show"});
        QVERIFY(f.model.state().staging.isEmpty());
    }

    // Two rows are picked and one is deleted, which leaves one: too few for a stack. Nothing is
    // copied and the HUD never shows.
    void aStackNeedsTwoPicksThatStillExist() {
        StackFixture f;
        f.pick("ab");
        f.store.deleteItem(f.row('a'));
        f.executor.runMain();
        f.model.startPasteStack();
        QVERIFY(!f.pasteStack.isActive());
        QCOMPARE(f.logText(), QString());
        QVERIFY(f.hud.empty());
    }

    void theModeMenuSwitchesTitleIconAndHelpAtOnce() {
        StackFixture f;
        f.pick("ab");
        QCOMPARE(f.bar.modeButton()->text(), QStringLiteral("Paste Stack (2) ▾"));
        QCOMPARE(f.bar.startButton()->toolTip(),
                 QStringLiteral("Start Paste Stack (2) (Shift+Enter) — Super+V to advance · "
                                "Ctrl+V to paste"));
        // The entries carry the checkmark as it was when the menu was built, so the menu is built
        // again after the switch to see the mark move.
        MenuEntries menu = stackModeMenu(f.model, *f.defaults);
        QCOMPARE(menuTitles(menu),
                 (std::vector<QString>{"Paste Stack (1-by-1)", "Loop Stack (Continuous)", "—",
                                       "What is a Paste Stack?"}));
        QCOMPARE(menu[0].symbol, QStringLiteral("checkmark"));
        QCOMPARE(menu[1].symbol, QString());
        menu[1].action();
        QVERIFY(f.defaults->boolean("pasteStackLoops", false));
        // No main queue turn comes between the action and this check: the title has to follow the
        // setting at once.
        QCOMPARE(f.bar.modeButton()->text(), QStringLiteral("Loop Stack (2) ▾"));
        QCOMPARE(f.bar.modeButton()->toolTip(),
                 QStringLiteral("Loop Mode active (Click to switch or Ctrl+L)"));
        menu = stackModeMenu(f.model, *f.defaults);
        QCOMPARE(menu[1].symbol, QStringLiteral("checkmark"));
        findMenuEntry(menu, "What is a Paste Stack?")->action();
        QVERIFY(f.model.state().showingStackHelp);
    }

    void theCancelBannerShowsThePositionAndCancels() {
        StackFixture f;
        QCOMPARE(stackCancelTitle(false, 2, 5), QStringLiteral("Cancel Paste Stack (2 of 5)"));
        QCOMPARE(stackCancelTitle(true, 1, 3), QStringLiteral("Cancel Loop Stack (1 of 3)"));
        // The stack is started behind the model's back, so the model must be told to refresh
        // before the banner can show the position.
        f.pasteStack.start({f.row('a'), f.row('b')}, true);
        f.model.refreshStackState();
        f.executor.runMain();
        QCOMPARE(f.banner.text(), QStringLiteral("Cancel Loop Stack (1 of 2)"));
        QTest::mouseClick(&f.banner, Qt::LeftButton);
        f.executor.runMain();
        QVERIFY(!f.pasteStack.isActive());
        // Only the hiding is logged, because starting the stack directly never went through the
        // model's start, which shows the HUD.
        QCOMPARE(f.hud, std::vector<std::string>{"hide"});
    }

    void theBarIsRestyledOnlyWhenItsColoursChange() {
        RowFixture f;
        QColor accent(Qt::red);
        QColor card(40, 40, 40);
        // Both colours are read through references, so assigning a new one changes what the bar
        // will read but does not tell it; refresh() does.
        StackBar bar(
            f.model, *f.defaults, [&] { return accent; }, [&] { return card; });
        QWidget* startArea = bar.findChild<QWidget*>(QStringLiteral("stackStartArea"));
        QVERIFY(startArea);
        // Watching starts after construction, so the bar's first styling is not counted.
        StyleChanges pasteAllChanges(bar.pasteAllButton());
        const QString pasteAllSheet = bar.pasteAllButton()->styleSheet();
        const QString startSheet = startArea->styleSheet();

        // Picks and a new count refresh the bar; its colours stay, so its style does.
        f.pick("ab");
        bar.refresh();
        QCOMPARE(bar.modeButton()->text(), QStringLiteral("Paste Stack (2) ▾"));
        QCOMPARE(pasteAllChanges.count, 0);

        accent = QColor(Qt::blue);
        bar.refresh();
        QVERIFY(bar.pasteAllButton()->styleSheet() != pasteAllSheet);
        QVERIFY(pasteAllChanges.count > 0);
        // The accent colours the paste button alone; the start area keeps its sheet until the card
        // colour changes below.
        QVERIFY(startArea->styleSheet() == startSheet);

        card = QColor(200, 200, 200);
        bar.refresh();
        QVERIFY(startArea->styleSheet() != startSheet);
    }

    // This title has no menu arrow; the mode button's text in the earlier test carries one.
    void theStackBarTitleCountsThePicks() {
        QCOMPARE(stackBarTitle(2, false), QStringLiteral("Paste Stack (2)"));
        QCOMPARE(stackBarTitle(7, true), QStringLiteral("Loop Stack (7)"));
    }
};

TANDLE_QTEST_MAIN(StackBarTest);
#include "StackBarTest.moc"
