#include "tandle/shell/SelectionPaste.h"
#include "support/QtTestRegistry.h"

#include "PresenterFixture.h"
#include "core/support/ManualExecutor.h"
#include "support/FakeAccessibilityTrust.h"
#include "support/FakeKeySynthesizer.h"

#include <QLabel>
#include <QTest>

#include <functional>

using namespace tandle;
using tandle::test::Calls;
using tandle::test::PresenterFixture;
using tandle::test::textItem;

namespace {

// The presenter's fixture with a paste on top: writes are logged among the presenter's calls,
// time and keys are the test's.
struct PasteFixture : PresenterFixture {
    static constexpr FocusTracker::WindowId panelWindow = 0x800001;
    ManualExecutor executor;
    test::FakeKeySynthesizer keys;
    test::FakeAccessibilityTrust trust;
    // A write that is not done at once (a large text read first) keeps its paste here.
    bool writesAtOnce = true;
    std::function<void()> pasteAfterWrite;
    SelectionPaste paste{*presenter,
                         focus,
                         keys,
                         trust,
                         executor,
                         *defaults,
                         std::bind_front(&PasteFixture::write, this)};

    PasteFixture() {
        trust.trusted = true;
        presenter->setPasteHandlers(
            [this](const ClipboardItem& item) { paste.pasteSelection(item); },
            [this](const ClipboardItem& item) { paste.pasteSelectionFromSidePanel(item); });
    }
    void write(const ClipboardItem& item, std::function<void()> paste) {
        if (!writesAtOnce) {
            pasteAfterWrite = std::move(paste);
            return;
        }
        calls.push_back("write " + *item.text);
        paste();
    }
    // Shows the panel, which takes the focus as it does on screen.
    void showAndForget(DisplayStyle style) {
        presenter->showPanel(style, false, false);
        focus.focused = style == DisplayStyle::sidePanel
                            ? FocusTracker::WindowId(presenter->sidePanel()->winId())
                            : panelWindow;
        calls.clear();
    }
};

} // namespace

class SelectionPasteTest : public QObject {
    Q_OBJECT

private slots:
    void selectionIsWrittenThenHiddenThenPastedOnceTheWindowHasTheFocus() {
        PasteFixture f;
        f.focus.focusFollowsAfter = 3;
        f.showAndForget(DisplayStyle::compact);
        f.select(textItem("مرحبا"));
        QCOMPARE(f.calls, (Calls{"write مرحبا", "closePreview", "closeTextEditor", "reloadNewest",
                                 "scheduleIdleTrim"}));
        QCOMPARE(f.visibleCount(), 0);
        QCOMPARE(f.focus.activated, std::vector{PresenterFixture::editorWindow});

        f.executor.runMain();
        f.executor.advance(0.01);
        QCOMPARE(f.keys.pastes, 0);
        f.executor.advance(0.01);
        QCOMPARE(f.keys.pastes, 1);
        QCOMPARE(f.focus.focused, std::optional(PresenterFixture::editorWindow));
        f.executor.advance(5);
        QCOMPARE(f.keys.pastes, 1);
    }

    // Until the clipboard offers the chosen item the panel stays and nothing is typed, however
    // long the write takes: a paste before it would give the previous clipboard.
    void theSelectionWaitsForItsWrite_data() {
        QTest::addColumn<DisplayStyle>("style");
        QTest::newRow("compact") << DisplayStyle::compact;
        QTest::newRow("spotlight") << DisplayStyle::spotlight;
        QTest::newRow("side dock") << DisplayStyle::sidePanel;
    }
    void theSelectionWaitsForItsWrite() {
        QFETCH(DisplayStyle, style);
        PasteFixture f;
        f.writesAtOnce = false;
        f.showAndForget(style);
        if (style == DisplayStyle::sidePanel)
            f.selectFromSide(textItem("large"));
        else
            f.select(textItem("large"));
        f.executor.runMain();
        f.executor.advance(5);
        QCOMPARE(f.keys.pastes, 0);
        QCOMPARE(f.visibleCount(), 1);
        QVERIFY(f.focus.activated.empty());

        QVERIFY(f.pasteAfterWrite);
        f.pasteAfterWrite();
        QCOMPARE(f.visibleCount(), 0);
        f.executor.runMain();
        QCOMPARE(f.keys.pastes, 1);
    }

    void focusAlreadyBackPastesOnTheNextTurn() {
        PasteFixture f;
        f.showAndForget(DisplayStyle::spotlight);
        f.select(textItem("🌵 cactus"));
        QCOMPARE(f.keys.pastes, 0);
        f.executor.runMain();
        QCOMPARE(f.keys.pastes, 1);
    }

    void aWindowThatNeverTakesTheFocusGetsThePasteAfterTheLimit() {
        PasteFixture f;
        f.focus.focusFollowsAfter = -1;
        f.showAndForget(DisplayStyle::compact);
        f.select(textItem("text"));
        f.executor.runMain();
        f.executor.advance(0.95);
        QCOMPARE(f.keys.pastes, 0);
        f.executor.advance(0.1);
        QCOMPARE(f.keys.pastes, 1);
        f.executor.advance(5);
        QCOMPARE(f.keys.pastes, 1);
        QCOMPARE(f.executor.pendingDelayed(), std::size_t(0));
    }

    void withoutARememberedWindowThePasteFollowsTheShortDelay() {
        PasteFixture f;
        f.focus.focused.reset();
        f.showAndForget(DisplayStyle::compact);
        f.select(textItem(""));
        QVERIFY(f.focus.activated.empty());
        f.executor.runMain();
        f.executor.advance(0.04);
        QCOMPARE(f.keys.pastes, 0);
        f.executor.advance(0.02);
        QCOMPARE(f.keys.pastes, 1);
    }

    void aPasteThatCannotBeTypedStillWritesAndHides_data() {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<int>("pastes");
        QTest::newRow("not trusted: no keys are typed") << false << 0;
        QTest::newRow("keys fail: tried once, not again") << true << 1;
    }
    void aPasteThatCannotBeTypedStillWritesAndHides() {
        QFETCH(bool, trusted);
        QFETCH(int, pastes);
        PasteFixture f;
        f.trust.trusted = trusted;
        f.keys.works = false;
        f.showAndForget(DisplayStyle::compact);
        f.select(textItem("text"));
        f.executor.runMain();
        f.executor.advance(2);
        QCOMPARE(f.keys.pastes, pastes);
        QVERIFY(f.trust.checks > 0);
        QCOMPARE(f.calls.front(), "write text");
        QCOMPARE(f.visibleCount(), 0);
        QCOMPARE(f.focus.activated, std::vector{PresenterFixture::editorWindow});
    }

    // Pinned or not, the side dock gives the keyboard back to the window it was summoned from
    // and pastes once that window has it: right after summoning, the dock's own search field
    // has the keyboard and would take the paste. A pinned dock stays up.
    void sideDockGivesTheKeyboardBackAndPastesThere_data() {
        QTest::addColumn<bool>("pinned");
        QTest::newRow("pinned") << true;
        QTest::newRow("not pinned") << false;
    }
    void sideDockGivesTheKeyboardBackAndPastesThere() {
        QFETCH(bool, pinned);
        PasteFixture f;
        f.defaults->set("sidePanelPinned", pinned);
        f.focus.focusFollowsAfter = 3;
        f.showAndForget(DisplayStyle::sidePanel);
        f.selectFromSide(textItem("docked ✓"));
        QCOMPARE(f.calls.front(), "write docked ✓");
        QCOMPARE(f.presenter->sidePanel()->isVisible(), pinned);
        QCOMPARE(f.focus.activated, std::vector{PresenterFixture::editorWindow});
        QVERIFY(!f.presenter->awaitsKey());
        f.executor.runMain();
        f.executor.advance(0.01);
        QCOMPARE(f.keys.pastes, 0);
        f.executor.advance(0.01);
        QCOMPARE(f.keys.pastes, 1);
        QCOMPARE(f.focus.focused, std::optional(PresenterFixture::editorWindow));
        f.executor.advance(5);
        QCOMPARE(f.keys.pastes, 1);
        // A second paste from the pinned dock goes the same way.
        if (pinned) {
            f.focus.focused = FocusTracker::WindowId(f.presenter->sidePanel()->winId());
            f.selectFromSide(textItem("again"));
            QCOMPARE(f.focus.activated.size(), std::size_t(2));
            f.executor.runMain();
            f.executor.advance(0.05);
            QCOMPARE(f.keys.pastes, 2);
        }
    }

    // A pinned dock stays up while the user works elsewhere: a paste from it goes to the window
    // the user went to, never back to the one it was summoned from. Our own windows (the dock,
    // the preview) coming to the front are not where the user works.
    void pinnedSideDockPastesIntoTheWindowTheUserWentTo() {
        constexpr FocusTracker::WindowId otherWindow = 0x700001;
        PasteFixture f;
        f.defaults->set("sidePanelPinned", true);
        f.showAndForget(DisplayStyle::sidePanel);
        f.selectFromSide(textItem("first"));
        f.executor.runMain();
        QCOMPARE(f.keys.pastes, 1);

        f.focus.activateElsewhere(otherWindow);
        QLabel preview(QStringLiteral("preview"), nullptr, Qt::Tool);
        f.focus.activateElsewhere(FocusTracker::WindowId(preview.winId()));
        const auto dock = FocusTracker::WindowId(f.presenter->sidePanel()->winId());
        f.focus.activateElsewhere(dock);
        f.selectFromSide(textItem("second"));
        QCOMPARE(f.focus.activated, (std::vector<FocusTracker::WindowId>{
                                        PresenterFixture::editorWindow, otherWindow}));
        f.executor.runMain();
        QCOMPARE(f.keys.pastes, 2);
        QCOMPARE(f.focus.focused, std::optional(otherWindow));
        QVERIFY(f.presenter->sidePanel()->isVisible());

        // Hiding it gives the keyboard to that window too.
        f.presenter->hidePanels(true);
        QCOMPARE(f.focus.activated.back(), otherWindow);
    }

    // An unpinned dock hides when the user goes elsewhere; whatever comes to the front while it
    // is up does not change where its paste goes.
    void unpinnedSideDockKeepsTheWindowItWasSummonedFrom() {
        PasteFixture f;
        f.showAndForget(DisplayStyle::sidePanel);
        f.focus.activateElsewhere(0x700001);
        f.focus.focused = FocusTracker::WindowId(f.presenter->sidePanel()->winId());
        f.selectFromSide(textItem("docked"));
        QCOMPARE(f.focus.activated, std::vector{PresenterFixture::editorWindow});
    }

    // Summoned with the keyboard on no window: nothing to give it back to, the paste follows
    // the short delay and the pinned dock stays.
    void pinnedSideDockWithoutARememberedWindow() {
        PasteFixture f;
        f.defaults->set("sidePanelPinned", true);
        f.focus.focused.reset();
        f.showAndForget(DisplayStyle::sidePanel);
        f.selectFromSide(textItem("docked"));
        QVERIFY(f.presenter->sidePanel()->isVisible());
        QVERIFY(f.focus.activated.empty());
        f.executor.advance(0.04);
        QCOMPARE(f.keys.pastes, 0);
        f.executor.advance(0.02);
        QCOMPARE(f.keys.pastes, 1);
    }

    void popoverPasteHidesGivesTheFocusBackAndPastes() {
        PasteFixture f;
        f.showAndForget(DisplayStyle::popover);
        f.paste.hidePanelsAndPaste();
        QCOMPARE(f.visibleCount(), 0);
        QCOMPARE(f.focus.activated, std::vector{PresenterFixture::editorWindow});
        f.executor.runMain();
        QCOMPARE(f.keys.pastes, 1);
    }
};

TANDLE_QTEST_MAIN(SelectionPasteTest);
#include "SelectionPasteTest.moc"
