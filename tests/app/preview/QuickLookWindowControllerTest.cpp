/*
 * Exercises the controller of the preview window: when the window is built, where it is placed,
 * what each showing puts in it and what closing clears. Each test makes its own PreviewFixture,
 * adds clipboard items through it, has f.preview show them and then reads the outcome from the
 * model, the store, the window's geometry or its child views. Positions are worked out on a
 * made-up screen, while window sizes come from real frames. Background work is held by f.executor
 * until a test drains it, so the state before and after an answer can be checked separately.
 */
#include "tandle/preview/QuickLookWindowController.h"
#include "app/preview/PreviewFixture.h"
#include "core/store/HistoryStore.h"
#include "support/QtTestRegistry.h"
#include "tandle/presentation/LazyTextView.h"
#include "tandle/preview/QuickLookContentView.h"
#include "tandle/preview/QuickLookPanel.h"
#include "tandle/preview/QuickLookTextView.h"
#include "tandle/preview/QuickLookWindowView.h"

#include <QApplication>
#include <QTest>

#include <algorithm>

using namespace tandle;
using tandle::test::PreviewFixture;

namespace {

using Log = std::vector<std::string>;

// A window standing in for the popover: 350 × 420 at (100, 80) on the made-up screen.
struct AnchorWindow {
    QWidget window;
    AnchorWindow(int x = 100, int y = 80) {
        window.setGeometry(x, y, 350, 420);
        // Shown at once because frameGeometry() can include a title bar and borders only after the
        // window system has framed the window.
        window.show();
    }
    // Placements go by frames, title bars included (the platform may add a border).
    QRect frame() const { return window.frameGeometry(); }
};

// Right of the anchor's frame, 10 away, top edges level.
QPoint rightOf(const AnchorWindow& anchor) {
    // QRect::right() is the last column inside the frame (left + width - 1), so the + 1 steps
    // outside it before the gap is added. For a borderless frame at x 100, 350 wide, right() is
    // 449 and the preview belongs at x 460.
    return {anchor.frame().right() + 1 + 10, anchor.frame().top()};
}

} // namespace

// QTest runs the private slots as tests. A slot whose name ends in _data is not a test itself: it
// fills the table for the slot of the same name, which then runs once per row.
class QuickLookWindowControllerTest : public QObject {
    Q_OBJECT

private slots:
    void theWindowIsBuiltByTheFirstPreviewAndKeptAfterIt() {
        PreviewFixture f;
        // windowIfBuilt() only looks, so asking it does not disturb what is being tested. window()
        // builds the window when there is none, and is therefore left to the last line of this
        // test.
        QVERIFY(!f.preview.windowIfBuilt());
        f.preview.closePreview(); // nothing shown: builds nothing
        QVERIFY(!f.preview.windowIfBuilt());

        // Right-to-left letters and an emoji outside the 16-bit range, so the first showing
        // already has to cope with both.
        const ClipboardItem item = f.text("\u05E9\u05DC\u05D5\u05DD \U0001F44B");
        f.preview.showPreview(item, std::nullopt, nullptr, {});
        QuickLookPanel* built = f.preview.windowIfBuilt();
        QVERIFY(built);
        QVERIFY(built->isVisible());
        QCOMPARE(f.preview.currentItemID(), std::optional(item.id));

        f.preview.closePreview();
        QVERIFY(!built->isVisible());
        f.preview.showPreview(f.text("again"), std::nullopt, nullptr, {});
        // The same pointer as before means that closing hid the window and the second preview took
        // it up again.
        QCOMPARE(f.preview.windowIfBuilt(), built);
        QCOMPARE(f.preview.window(), built);
    }

    // A hidden preview gives its window up (the idle trim asks); the next preview builds one of
    // the size the user left, which shows the new item and takes edits. One on screen is kept.
    void aHiddenWindowIsReleasedAndBuiltAgainAtItsSize() {
        PreviewFixture f;
        // False here because no window exists yet; false again below because the window is on
        // screen. Only a window that is built and hidden is given up.
        QVERIFY(!f.preview.releaseHiddenWindow());
        f.preview.showPreview(f.text("first"), std::nullopt, nullptr, {});
        QVERIFY(!f.preview.releaseHiddenWindow());
        QVERIFY(f.preview.windowIfBuilt()->isVisible());
        // Set on the first window and expected of the second, so the size has to be remembered
        // outside the window that is released.
        f.preview.windowIfBuilt()->resize(700, 500);
        f.preview.closePreview();
        QVERIFY(f.preview.releaseHiddenWindow());
        QVERIFY(!f.preview.windowIfBuilt());

        f.preview.showPreview(f.text("second"), std::nullopt, nullptr, {});
        QuickLookPanel* rebuilt = f.preview.windowIfBuilt();
        QVERIFY(rebuilt && rebuilt->isVisible());
        QCOMPARE(rebuilt->size(), QSize(700, 500));
        // Looks through every LazyTextView in the window and is content with one match, so the
        // test does not depend on where in the layout the text sits.
        const auto texts = rebuilt->findChildren<LazyTextView*>();
        QVERIFY(std::any_of(texts.begin(), texts.end(),
                            [](const LazyTextView* t) { return t->text() == "second"; }));
        f.preview.closePreview();

        // Released a second time so that showForEditing, and not showPreview, is the call that has
        // to build the window.
        QVERIFY(f.preview.releaseHiddenWindow());
        f.preview.showForEditing(f.text("edit me"), {});
        QVERIFY(f.model.isEditing.get());
        // Activation comes from the window system some time after the request, so the test runs
        // the event loop until it arrives or the wait times out.
        QVERIFY(QTest::qWaitForWindowActive(f.preview.window()));
    }

    // Loading an item sets the model's item, text, counts and picture one after another: the
    // view draws the outcome once, not once for each of them.
    void anotherItemIsDrawnOnce() {
        PreviewFixture f;
        f.preview.showPreview(f.text("first"), std::nullopt, nullptr, {});
        auto* view = f.preview.window()->findChild<QuickLookWindowView*>();
        QVERIFY(view);
        // Taken after the first item is shown, so the draws for building and filling the window
        // are left out and only the difference counts.
        const int before = view->refreshCount();
        f.preview.showPreview(f.text("second note"), std::nullopt, nullptr, {});
        // The test does not run the event loop between the showing and this check, so the one draw
        // may not be put off to a later turn.
        QCOMPARE(view->refreshCount(), before + 1);
        QCOMPARE(view->content()->textView()->text(), QStringLiteral("second note"));
        QVERIFY(view->pieces().statistics);
    }

    // A large text shows its listed beginning at once; its first 100,000 characters and its
    // counts come from the background, each answer drawn once.
    void eachAnswerForALargeTextIsDrawnOnce() {
        PreviewFixture f;
        std::string body;
        // Adds 26 bytes a turn and stops at the first size above the limit, so the text ends up 1
        // to 26 bytes over it. A text of exactly the limit would get one more line.
        while (body.size() <= std::size_t(HistoryStore::largeTextBytes))
            body += "INFO a line of a long log\n";
        f.text(body);
        f.executor.drain(); // its row is written apart
        // The text is read back through a second store, whose listed item carries only the
        // beginning. That cut item is what the preview is given.
        const auto reopened = f.reopenStore();
        const ClipboardItem cut = reopened->items.get().front();
        QVERIFY(f.store.fullTextIsLarge(cut));
        f.preview.showPreview(cut, std::nullopt, nullptr, {});
        auto* view = f.preview.window()->findChild<QuickLookWindowView*>();
        QVERIFY(view);
        QCOMPARE(view->content()->textView()->text(), QString::fromStdString(*cut.text));
        // The draw of the listed beginning is already in this number, so the two answers delivered
        // by the drain must bring it to exactly before + 2.
        const int before = view->refreshCount();
        f.executor.drain(); // the beginning and the counts
        QCOMPARE(view->refreshCount(), before + 2);
        // QString::size() counts UTF-16 units. The log line is plain ASCII, so here units and
        // characters are the same.
        QCOMPARE(view->content()->textView()->text().size(), 100'000);
        QVERIFY(view->pieces().statistics);
    }

    void theFirstShowingGoesBesideTheAnchorWithoutTakingTheKeyboard() {
        PreviewFixture f;
        AnchorWindow anchor;
        // The anchor asks for the keyboard before the preview appears, as a popover in use would
        // have it. The last check is that the preview did not become the active window.
        anchor.window.activateWindow();
        const ClipboardItem item = f.text("hello");
        f.preview.showPreview(item, std::nullopt, &anchor.window, {});
        QVERIFY(f.preview.isVisible());
        QVERIFY(f.preview.window()->isVisible());
        // Right of the anchor, 10 away, top edges level.
        QCOMPARE(f.previewPosition(), rightOf(anchor));
        QCOMPARE(f.preview.currentItemID(), std::optional(item.id));
        QVERIFY(QApplication::activeWindow() != f.preview.window());
    }

    void anAnchorNearTheRightEdgePutsThePreviewToItsLeft() {
        PreviewFixture f;
        // The anchor reaches at least to x 1350 on a screen 1440 wide. After the gap of 10 at most
        // 80 are left on the right, too few for the preview, so it has to change sides.
        AnchorWindow anchor(1000, 80);
        f.preview.showPreview(f.text("x"), std::nullopt, &anchor.window, {});
        // Both frames count in full: with the anchor's frame at x 1000 and a preview frame 400
        // wide, the left edge goes to 1000 - 400 - 10 = 590.
        QCOMPARE(f.previewPosition(),
                 QPoint(anchor.frame().left() - f.preview.window()->frameGeometry().width() - 10,
                        anchor.frame().top()));
    }

    void withoutAnAnchorThePreviewIsCentredOnTheMainScreen() {
        PreviewFixture f;
        f.preview.showPreview(f.text("x"), std::nullopt, nullptr, {});
        // Visible frame 1440 × 875 from the bottom: centre (720, 437.5), y down 900 - 437.5.
        const QSize size = f.preview.window()->frameGeometry().size();
        // The half pixel matters for rounding: a frame of 600 × 400 gives (420, 262.5), which
        // qRound turns into (420, 263).
        QCOMPARE(f.previewPosition(),
                 QPoint(qRound(720 - size.width() / 2.0), qRound(462.5 - size.height() / 2.0)));
    }

    void withoutAnyScreenThePreviewStaysWhereItWas() {
        PreviewFixture f;
        // An empty list leaves no visible frame to centre in. The window is built early, through
        // window(), to give it a known position that the showing must not change.
        f.windows.screenList.clear();
        f.preview.window()->move(33, 44);
        f.preview.showPreview(f.text("x"), std::nullopt, nullptr, {});
        QCOMPARE(f.previewPosition(), QPoint(33, 44));
    }

    void togglingTheShownItemClosesAndTogglingAgainPlacesItAnew() {
        PreviewFixture f;
        AnchorWindow anchor;
        const ClipboardItem item = f.text("toggle");
        f.preview.togglePreview(item, std::nullopt, &anchor.window, {});
        // Moves it off the computed place, so the last check can tell a fresh placement from a
        // position kept through closing.
        f.preview.window()->move(700, 600); // the user dragged it
        f.preview.togglePreview(item, std::nullopt, &anchor.window, {});
        QVERIFY(!f.preview.isVisible());
        QVERIFY(!f.preview.window()->isVisible());
        // Closing forgets the item and the model's callback as well as hiding the window; the next
        // toggle of the same item therefore counts as a new showing.
        QVERIFY(!f.preview.currentItemID());
        QVERIFY(!f.model.onCopy);
        f.preview.togglePreview(item, std::nullopt, &anchor.window, {});
        QVERIFY(f.preview.isVisible());
        QCOMPARE(f.previewPosition(), rightOf(anchor));
    }

    void anotherItemReplacesTheContentWhereTheUserLeftThePreview() {
        PreviewFixture f;
        AnchorWindow anchor;
        // The items come back newest first: items[0] is "second" and items[1] is "first". That is
        // why the text expected at the end is "first".
        const auto items = f.addTexts({"first", "second"});
        f.preview.togglePreview(items[0], std::nullopt, &anchor.window, {});
        f.preview.window()->setGeometry(700, 500, 600, 380); // dragged and resized
        f.preview.togglePreview(items[1], std::nullopt, &anchor.window, {});
        // geometry() and setGeometry() both leave out the title bar, so the values can be compared
        // exactly whatever border the platform adds.
        QCOMPARE(f.preview.window()->geometry(), QRect(700, 500, 600, 380));
        QCOMPARE(f.model.previewText.get(), std::string("first"));
    }

    void anItemWhoseFileVanishedIsRemovedAndThePreviewCloses() {
        PreviewFixture f;
        const auto items = f.addTexts({"shown", "vanished"});
        f.preview.showPreview(items[1], std::nullopt, nullptr, {});
        // Marked missing while the other item is on screen. The toggle must drop the vanished item
        // from the store and also close a preview that was showing something else.
        f.services.missing.insert(items[0].id);
        f.preview.togglePreview(items[0], std::nullopt, nullptr, {});
        QVERIFY(!f.preview.isVisible());
        QVERIFY(!f.store.item(items[0].id));
        QVERIFY(f.store.item(items[1].id));
        // Showing it directly or for editing does the same.
        const ClipboardItem other = f.text("gone too");
        // The preview is already closed at this point, so this covers the other case: the item is
        // removed and no window opens for it.
        f.services.missing.insert(other.id);
        f.preview.showForEditing(other, {});
        QVERIFY(!f.store.item(other.id));
        QVERIFY(!f.preview.isVisible());
    }

    // The modifiers must match exactly. A test for "contains Control" would pass the first row but
    // also close on the Shift and Alt rows.
    void ctrlWAloneClosesThePreview_data() {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Ctrl+W") << int(Qt::ControlModifier) << true;
        QTest::newRow("Shift+Ctrl+W") << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
        QTest::newRow("Alt+Ctrl+W") << int(Qt::ControlModifier | Qt::AltModifier) << false;
        QTest::newRow("W") << int(Qt::NoModifier) << false;
    }
    void ctrlWAloneClosesThePreview() {
        QFETCH(int, modifiers);
        QFETCH(bool, closes);
        PreviewFixture f;
        f.preview.showPreview(f.text("close me"), std::nullopt, nullptr, {});
        // Sent to the QWindow and not to a chosen widget, so the key takes the route of a real key
        // press through the window.
        QTest::keyClick(f.preview.window()->windowHandle(), Qt::Key_W,
                        Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f.preview.isVisible(), !closes);
    }

    void editingDirectlyGivesThePreviewTheKeyboardAndCopiesWithoutAToast() {
        PreviewFixture f;
        const ClipboardItem item = f.text("edit me");
        Log saved;
        f.preview.showForEditing(item, [&saved](const std::string& t) { saved.push_back(t); });
        QVERIFY(f.preview.isVisible());
        QVERIFY(f.model.isEditing.get());
        QVERIFY(f.model.isDirectEditMode.get());
        QVERIFY(QTest::qWaitForWindowActive(f.preview.window()));
        f.model.onCopy(item);
        // The whole log is compared, so the copy must be the one thing the services recorded.
        QCOMPARE(f.services.log, (Log{"copy edit me"}));
        // The buffer is changed on the model, without typing. saveEdits() must then hand "edited"
        // to the callback once, close the preview and change the stored item.
        f.model.editText.set("edited");
        f.model.saveEdits();
        QCOMPARE(saved, (Log{"edited"}));
        QVERIFY(!f.preview.isVisible());
        QCOMPARE(f.store.item(item.id)->text, std::optional<std::string>("edited"));
    }

    void editingAnImageOnlyShowsIt() {
        PreviewFixture f;
        // An image has no text to edit, so the request falls back to a plain showing: editing
        // stays off and the preview does not become the active window.
        f.preview.showForEditing(PreviewFixture::imageItem(f.pngFile("p.png", 8, 8).string()), {});
        QVERIFY(f.preview.isVisible());
        QVERIFY(!f.model.isEditing.get());
        QVERIFY(QApplication::activeWindow() != f.preview.window());
    }

    void closingTwiceIsHarmlessAndTheWindowSystemsCloseEmptiesTheModel() {
        PreviewFixture f;
        // Both showings pass a callback that is not empty, so closing has something to let go of.
        f.preview.showPreview(f.text("x"), std::nullopt, nullptr, [](const ClipboardItem&) {});
        f.preview.closePreview();
        f.preview.closePreview();
        QVERIFY(!f.preview.currentItemID());
        f.preview.showPreview(f.text("y"), std::nullopt, nullptr, [](const ClipboardItem&) {});
        // This goes through the window's own close event and not through closePreview(), yet it
        // has to leave the same empty state behind.
        f.preview.window()->close();
        QVERIFY(!f.preview.isVisible());
        QVERIFY(!f.model.item.get());
        QVERIFY(!f.model.onCopy);
    }
};

// The .moc file is included below because the Q_OBJECT class is defined in a .cpp file; without it
// the class's meta-object code would be missing at link time.
TANDLE_QTEST_MAIN(QuickLookWindowControllerTest);
#include "QuickLookWindowControllerTest.moc"
