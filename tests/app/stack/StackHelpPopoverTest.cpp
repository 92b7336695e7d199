/*
 * Tests the popup that explains paste stacks and loop stacks. A menu entry sets a flag in the
 * model's state, and the toolbar's popup opens from it beside the Select button. The flag and the
 * popup have to agree in both directions: dismissing the popup or hiding the toolbar clears the
 * flag, and clearing the flag hides the popup.
 */
#include "tandle/popover/StackHelpPopover.h"
#include "app/rows/RowFixture.h"
#include "support/QtTestRegistry.h"
#include "tandle/popover/PopoverToolbar.h"
#include "tandle/popover/StackBar.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

using namespace tandle;
using namespace tandle::test;

namespace {

// The popup belongs to the toolbar and is only borrowed here, so the toolbar has to be declared
// before the reference.
struct HelpFixture : RowFixture {
    PopoverToolbar toolbar{ToolbarServices{rowActions, {}, {}, {}}};
    StackHelpPopover& help = *toolbar.stackHelpPopover();

    HelpFixture() {
        toolbar.show();
        pick("ab");
    }
    // Goes through the real menu entry instead of setting the flag, then runs the main queue so
    // that the popup is open on return.
    void askForHelp() {
        findMenuEntry(stackModeMenu(model, *defaults), "What is a Paste Stack?")->action();
        executor.runMain();
    }
    // Gathers the labels in the order findChildren gives them, so comparing the list checks the
    // order of the paragraphs as well as their words.
    QStringList shownTexts() const {
        QStringList out;
        for (const QLabel* label : help.findChildren<QLabel*>())
            out << label->text();
        return out;
    }
};

} // namespace

class StackHelpPopoverTest : public QObject {
    Q_OBJECT

private slots:
    void theMenuEntryOpensTheExplanationUnderTheSelectButton() {
        HelpFixture f;
        QVERIFY(!f.help.isVisible());
        f.askForHelp();
        QVERIFY(f.help.isVisible());
        QVERIFY(f.help.isWindow());
        QCOMPARE(f.help.width(), StackHelpPopover::popoverWidth);
        QCOMPARE(f.shownTexts(),
                 (QStringList{"Paste Stack",
                              "Check the rows you want, in the order you want them, then press "
                              "Shift+Enter to start. Use Super+V to advance · Ctrl+V to paste "
                              "into your active app. A floating HUD shows your active item and "
                              "remaining items.",
                              "Loop Stack",
                              "The same, except it loops continuously: after the last item, "
                              "Super+V wraps back to the first. Cancel anytime from the floating "
                              "HUD or the top of this list.",
                              "Super+V advance · Ctrl+V paste · Shift+Enter start · Enter paste "
                              "all · Ctrl+L switch mode"}));
        // Every paragraph fits inside the popup, none is cut off at the bottom.
        for (const QLabel* label : f.help.findChildren<QLabel*>())
            QVERIFY(f.help.rect().contains(label->geometry()));
        // Placed against the Select button: the arrow's edge touches the button's.
        const QRect button(f.toolbar.selectButton()->mapToGlobal(QPoint(0, 0)),
                           f.toolbar.selectButton()->size());
        // The popup is a window of its own, so its geometry is in screen coordinates, as is the
        // button's rectangle after mapToGlobal.
        const QRect popup = f.help.frameGeometry();
        // QRect::bottom() is the last row inside the rectangle, hence the one pixel. A button at y
        // 100 with height 24 has bottom 123, so a popup below it starts at 124; a popup above it
        // ends at 99.
        QVERIFY(f.help.arrowOnTop() ? popup.top() == button.bottom() + 1
                                    : popup.bottom() == button.top() - 1);
        // Only the button's centre has to lie within the popup's width, which leaves the popup
        // free to shift sideways.
        QVERIFY(popup.left() <= button.center().x() && button.center().x() <= popup.right());
    }

    void dismissingThePopupClearsTheState_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape") << true;
        QTest::newRow("click outside") << false;
    }
    // Both ways out must leave the same state. The click lands 20 pixels left of the popup and 20
    // below it, given in the popup's own coordinates, so it is outside.
    void dismissingThePopupClearsTheState() {
        QFETCH(bool, escape);
        HelpFixture f;
        f.askForHelp();
        QVERIFY(f.help.isVisible());
        if (escape)
            QTest::keyClick(&f.help, Qt::Key_Escape);
        else
            QTest::mouseClick(&f.help, Qt::LeftButton, {}, QPoint(-20, f.help.height() + 20));
        QVERIFY(!f.help.isVisible());
        // A flag left set here would still claim the popup is open, and asking for help again
        // would change nothing.
        QVERIFY(!f.model.state().showingStackHelp);
        // The picks and picking mode are not part of the explanation.
        QCOMPARE(f.model.state().staging.count(), std::size_t(2));
        f.askForHelp(); // and it opens again
        QVERIFY(f.help.isVisible());
    }

    void theStateClearedElsewhereHidesThePopup() {
        HelpFixture f;
        f.askForHelp();
        f.model.update([](PopoverState& s) { s.showingStackHelp = false; });
        // The main queue is not run in between, so the popup has to hide within the update itself.
        QVERIFY(!f.help.isVisible());
        QVERIFY(!f.model.state().showingStackHelp);
    }

    void hidingThePanelClosesThePopupAndClearsTheState() {
        HelpFixture f;
        f.askForHelp();
        f.toolbar.hide();
        QVERIFY(!f.help.isVisible());
        QVERIFY(!f.model.state().showingStackHelp);
        // Showing the toolbar again must not bring the explanation back, since hiding it cleared
        // the flag.
        f.toolbar.show();
        QVERIFY(!f.help.isVisible());
    }
};

TANDLE_QTEST_MAIN(StackHelpPopoverTest);
#include "StackHelpPopoverTest.moc"
