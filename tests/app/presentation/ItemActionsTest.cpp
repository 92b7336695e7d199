/*
 * Drives ItemActions through what a user does with a history item: choosing, previewing, editing,
 * annotating and deleting it. Each test builds its own PresentationFixture, whose recording
 * services write the calls they get into one log, so comparing that log checks both what happened
 * and in which order. Nothing waits in real time: a test drains the executor to let queued work
 * run and advances it to let delays pass. Tests about cut texts open a second store on the same
 * files, because the first one still holds the texts whole.
 */
#include "RecordingServices.h"
#include "support/QtTestRegistry.h"
#include "tandle/presentation/EditableText.h"

#include "core/store/HistoryStore.h"

#include <QTest>
#include <QWidget>

#include <fstream>

using namespace tandle;
using tandle::test::PresentationFixture;
using Log = std::vector<std::string>;

// Qt Test runs the private slots one by one and feeds a slot from the one with the same name plus
// "_data". The tests share no members, so they do not depend on their order.
class ItemActionsTest : public QObject {
    Q_OBJECT

private slots:
    // The wait for the previous application's keyboard belongs to the panel host.
    void choosingCopiesWithAToastHidesAndPastesOnceTheHostSays() {
        PresentationFixture f;
        const ClipboardItem item = f.addTexts({"héllo"}).front();
        // Choosing without options takes the default way: copy with a toast, then hide and give
        // the focus back, as the words "toast" and "reactivate" in the log show.
        f.actions.choose(item);
        QCOMPARE(f.services.log, (Log{"copy héllo toast", "hide reactivate"}));
        // The paste is due only after this delay. Pasted earlier, the text could go to a window
        // that does not have the keyboard back yet.
        f.executor.advance(test::RecordingServices::focusReturnSeconds);
        QCOMPARE(f.services.log, (Log{"copy héllo toast", "hide reactivate", "paste"}));
    }

    // A large text is read off the main thread, and the paste still follows its copy; a later
    // choice drops a choice still waiting for its text.
    void choosingALargeTextCopiesItWholeOnceReadThenPastes() {
        PresentationFixture f;
        std::string large;
        // The loop stops one byte past the limit, the smallest size that is above it, so the text
        // counts as large.
        while (large.size() <= std::size_t(HistoryStore::largeTextBytes))
            large += "x";
        f.addTexts({large, "small"});
        // The list starts with the text added last, so "small" is at 0 and the large one at 1. The
        // check below guards this index.
        const ClipboardItem listed = f.store.items.get()[1];
        QVERIFY(f.store.fullTextIsLarge(listed));
        f.actions.choose(listed);
        // Choosing has only queued the reading so far. Hiding now would close the panels before
        // there is anything to paste.
        QVERIFY(f.services.log.empty());
        // Draining runs the reading and the copy but lets no time pass, which is why the paste is
        // still absent from the log below.
        f.executor.drain();
        QCOMPARE(f.services.log, (Log{"copy " + large + " toast", "hide reactivate"}));
        f.executor.advance(test::RecordingServices::focusReturnSeconds);
        QCOMPARE(f.services.log.back(), std::string("paste"));

        f.services.log.clear();
        f.actions.choose(listed);
        // Chosen while the large text still waits to be read. When that reading ends it must find
        // itself replaced, or the log would also hold the large copy and a second paste.
        f.actions.choose(f.itemWithText("small"));
        f.executor.drain();
        f.executor.advance(test::RecordingServices::focusReturnSeconds);
        QCOMPARE(f.services.log, (Log{"copy small toast", "hide reactivate", "paste"}));
    }

    // The compact list, the spotlight and the side dock paste their own way, without a toast:
    // their paste too waits until the large text is read and written whole.
    void aChoicesOwnPasteFollowsTheWriteOfItsWholeText() {
        PresentationFixture f;
        std::string large = "large ✓ ";
        while (large.size() <= std::size_t(HistoryStore::largeTextBytes))
            large += "y";
        f.addTexts({large});
        const ClipboardItem listed = f.store.items.get().front();
        QVERIFY(f.store.fullTextIsLarge(listed));
        // The false turns the toast off, and the function takes the place of the default hiding
        // and pasting: neither "hide" nor "paste" shows up in the log.
        f.actions.choose(listed, {false, [&f] { f.services.log.push_back("own paste"); }});
        QVERIFY(f.services.log.empty());
        f.executor.drain();
        QCOMPARE(f.services.log, (Log{"copy " + large, "own paste"}));

        f.services.log.clear();
        // A small text needs no reading in the background, so copy and paste are both done when
        // choose returns and nothing is drained before the check.
        f.actions.choose(f.addTexts({"small"}).front(),
                         {false, [&f] { f.services.log.push_back("own paste"); }});
        QCOMPARE(f.services.log, (Log{"copy small", "own paste"}));
    }

    void previewOpensClosesAndMovesToAnotherItem() {
        PresentationFixture f;
        f.addTexts({"a", "b"});
        const ClipboardItem a = f.itemWithText("a");
        const ClipboardItem b = f.itemWithText("b");
        // Three toggles cover the three cases: nothing shown opens a, another item shown moves
        // straight to b without closing, and the item already shown closes.
        f.actions.togglePreview(a);
        f.actions.togglePreview(b);
        f.actions.togglePreview(b);
        QCOMPARE(f.services.log, (Log{"preview a", "preview b", "close preview"}));
    }

    void thePreviewsCopyButtonChoosesItsItem() {
        PresentationFixture f;
        const ClipboardItem a = f.addTexts({"a"}).front();
        f.actions.togglePreview(a);
        // Stands for a press on the preview's copy button. It must end in the same log as choosing
        // the item directly, toast included.
        f.services.copyFromPreview();
        QCOMPARE(f.services.log, (Log{"preview a", "copy a toast", "hide reactivate"}));
    }

    // A presentation hands a visible preview each item its highlight moves to, without a copy
    // action of its own: copying then acts on the item shown, not on the first one.
    void thePreviewCopiesTheItemItShowsNow() {
        PresentationFixture f;
        f.addTexts({"a", "b"});
        f.actions.togglePreview(f.itemWithText("a"));
        // The empty braces leave out the copy action, so the one handed over by the toggle above
        // has to stay in force and be given b.
        f.services.showPreview(f.itemWithText("b"), std::nullopt, {});
        f.services.log.clear();
        f.services.copyFromPreview();
        QCOMPARE(f.services.log, (Log{"copy b toast", "hide reactivate"}));
    }

    void onlyAGivenAnchorPlacesThePreview() {
        PresentationFixture f;
        const ClipboardItem a = f.addTexts({"a"}).front();
        QWidget panel;
        f.actions.togglePreview(a, {}, &panel);
        QCOMPARE(f.services.previewAnchor, &panel);
        // The first of these two calls closes the preview and the second opens it anew without an
        // anchor. The earlier panel must not be kept, since it may be gone by the next opening.
        f.actions.togglePreview(a);
        f.actions.togglePreview(a);
        QCOMPARE(f.services.previewAnchor, static_cast<QWidget*>(nullptr));
    }

    // Toggling the shown item would only close the preview; a vanished file still goes.
    void togglingTheShownItemWhoseFileVanishedRemovesIt() {
        PresentationFixture f;
        const ClipboardItem gone = f.addTexts({"gone"}).front();
        f.actions.togglePreview(gone);
        // The file vanishes only after the preview has opened, so the second toggle meets an item
        // that is both shown and missing.
        f.services.missing.insert(gone.id);
        f.actions.togglePreview(gone);
        QCOMPARE(f.services.log, (Log{"preview gone", "close preview"}));
        QVERIFY(!f.store.item(gone.id));
    }

    void anImageIsPreviewedWithItsStoredFile() {
        PresentationFixture f;
        const ClipboardItem image = f.addImage(std::nullopt);
        f.actions.togglePreview(image);
        // The log writes "?" for an item that has no text.
        QCOMPARE(f.services.log, (Log{"preview ? with image"}));
    }

    void previewingAnItemWhoseFileVanishedRemovesIt() {
        PresentationFixture f;
        const ClipboardItem gone = f.addTexts({"gone"}).front();
        // The preview is marked as visible by hand, without this item having been shown in it. It
        // is closed all the same and never asked to show the missing item.
        f.services.previewVisible = true;
        f.services.missing.insert(gone.id);
        f.actions.togglePreview(gone);
        QCOMPARE(f.services.log, (Log{"close preview"}));
        QVERIFY(!f.store.item(gone.id));
    }

    void editingATruncatedTextOpensItsFullTextAndSavesToTheItem() {
        PresentationFixture f;
        // 600 letters and a seedling of four bytes. The seedling lies past the cut at 500, so
        // finding it in the log proves that the editor got the complete text.
        const std::string longText = std::string(600, 'x') + "🌱";
        f.addTexts({longText});
        // A second store on the same files reads its pages cut at 500 characters.
        const auto reopened = f.reopenStore();
        const ClipboardItem cut = reopened->items.get().front();
        QVERIFY(cut.isTextTruncated);
        // The fixture's own actions work on the first store, so the store that lists the cut item
        // needs actions of its own.
        ItemActions actions{
            *reopened,
            *f.defaults,
            f.executor,
            {f.services, f.services, f.services, f.services, f.services, f.dialogs}};
        actions.editText(cut);
        QCOMPARE(f.services.log, (Log{"edit " + longText}));
        // onSave is what the editor was given to call when the user saves, so calling it plays the
        // part of the save button.
        f.services.onSave("edited مرحبا");
        QCOMPARE(reopened->item(cut.id)->text, std::optional<std::string>("edited مرحبا"));
    }

    // The stored beginning of a text whose complete text cannot be read must never be written
    // over that text: editing and rewriting refuse it with a toast.
    void aCutTextWhoseCompleteTextCannotBeReadIsNeitherEditedNorRewritten() {
        PresentationFixture f;
        const std::string longText = std::string(600, 'x') + "🌱";
        f.addTexts({longText});
        const auto reopened = f.reopenStore();
        const ClipboardItem cut = reopened->items.get().front();
        QVERIFY(cut.isTextTruncated);
        // The record goes from the database behind the second store's back.
        f.store.deleteItem(f.itemWithText(longText));
        // The deletion has to be finished before the second store looks for the complete text, or
        // it could still find it.
        f.executor.drain();
        ItemActions actions{
            *reopened,
            *f.defaults,
            f.executor,
            {f.services, f.services, f.services, f.services, f.services, f.dialogs}};
        const std::string toast = "toast " + fullTextUnavailableMessage.toStdString();
        actions.editText(cut);
        QCOMPARE(f.services.log, (Log{toast}));
        // An empty onSave shows that no editor was opened, so no later save can replace the full
        // text with its beginning.
        QVERIFY(!f.services.onSave);
        bool rewritten = false;
        // The function would hand the text back unchanged, so the flag, and not the stored text,
        // tells whether it was called.
        actions.rewriteText(cut, [&rewritten](std::string_view text) {
            rewritten = true;
            return std::optional<std::string>(text);
        });
        QVERIFY(!rewritten);
        QCOMPARE(f.services.log, (Log{toast, toast}));
        QCOMPARE(reopened->items.get().front().text, cut.text);
    }

    void aCutTextIsRewrittenWhole() {
        PresentationFixture f;
        // The Arabic word comes after 600 letters, past the cut at 500. A rewrite of the listed
        // text alone would lose it.
        const std::string longText = std::string(600, 'a') + " مرحبا";
        f.addTexts({longText});
        const auto reopened = f.reopenStore();
        ItemActions actions{
            *reopened,
            *f.defaults,
            f.executor,
            {f.services, f.services, f.services, f.services, f.services, f.dialogs}};
        actions.rewriteText(reopened->items.get().front(), [](std::string_view text) {
            return std::optional<std::string>(std::string(text) + "!");
        });
        // A third store reads the result back from the files, so the check does not rest on what
        // the second one holds in memory. fullText is needed because a listed text of this length
        // is cut again.
        const auto again = f.reopenStore();
        QCOMPARE(again->fullText(again->items.get().front()),
                 std::optional<std::string>(longText + "!"));
        QVERIFY(f.services.log.empty());
    }

    // A text past the editor's limit is refused with its size and opens no editor; one at the
    // limit opens whole.
    void aTextPastTheEditorsLimitIsRefusedSaidWhy() {
        PresentationFixture f;
        const std::string atLimit(static_cast<std::size_t>(maxEditableTextBytes), 'a');
        // One byte over, so the two texts lie on either side of the limit, and an error of one in
        // the comparison would fail one half of the test.
        const std::string past = atLimit + "b";
        f.addTexts({atLimit, past});
        f.actions.editText(f.itemWithText(past));
        f.executor.drain();
        QCOMPARE(f.services.log.size(), std::size_t{1});
        // Only the beginning and the end of the message are compared, which leaves the wording of
        // the actual size open. The limit is spelled out as shown to the user, so a different
        // limit needs a new text here.
        QVERIFY(f.services.log.front().starts_with("toast This text is too long to edit here ("));
        QVERIFY(f.services.log.front().ends_with("; up to 100 kB)"));
        QVERIFY(!f.services.onSave);
        f.services.log.clear();
        f.actions.editText(f.itemWithText(atLimit));
        f.executor.drain();
        QCOMPARE(f.services.log, (Log{"edit " + atLimit}));
    }

    void onlyTextsAreEditedAndOnlyImagesAnnotated() {
        PresentationFixture f;
        const ClipboardItem text = f.addTexts({"t"}).front();
        const ClipboardItem image = f.addImage(std::nullopt);
        // The picture the services hand out for an image. Without it the last call would do
        // nothing, as the next test shows.
        f.services.picture = QImage(2, 2, QImage::Format_RGB32);
        // Each action gets the wrong kind of item first. The log stays empty, so the panels are
        // not hidden for an action that cannot start.
        f.actions.editText(image);
        f.actions.annotateImage(text);
        QVERIFY(f.services.log.empty());
        f.actions.annotateImage(image);
        // The panels go before the annotation opens, and a bare "hide" means that the focus is not
        // given back.
        QCOMPARE(f.services.log, (Log{"hide", "annotate ?"}));
    }

    void anImageWithoutAPictureIsNotAnnotatedAndThePanelsStay() {
        PresentationFixture f;
        // No picture was set, so there is nothing to annotate. It must be looked for before
        // hiding, or the user would lose the panels and get nothing.
        f.actions.annotateImage(f.addImage(std::nullopt));
        QVERIFY(f.services.log.empty());
    }

    void deletingAScreenshot_data() {
        QTest::addColumn<bool>("trashSetting");
        // The index of the pressed button: 0 is Delete, 1 is Cancel and -1 is a dialog closed
        // without either. It has no effect in the row where nothing is asked.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("trashed");
        QTest::newRow("setting off: no question, the file stays")
            << false << 0 << false << true << false;
        QTest::newRow("Delete chosen") << true << 0 << true << true << true;
        QTest::newRow("Cancel keeps item and file") << true << 1 << true << false << false;
        QTest::newRow("closed without a button keeps both") << true << -1 << true << false << false;
    }
    void deletingAScreenshot() {
        QFETCH(bool, trashSetting);
        QFETCH(int, answer);
        PresentationFixture f;
        const ClipboardItem shot = f.addImage(std::string("/home/u/Pictures/Shot 1.png"));
        // The answer is set beforehand because the question is asked and answered within the call
        // to deleteItem.
        f.dialogs.answerNext(answer);
        f.actions.deleteItem(shot, trashSetting);
        QTEST(!f.dialogs.asked.empty(), "asked");
        QTEST(!f.store.item(shot.id).has_value(), "deleted");
        // Compares the whole log, so the column is true only if moving the file to the trash is
        // the one thing recorded. The log shows the file's name without its folder.
        QTEST(f.services.log == Log{"trash Shot 1.png"}, "trashed");
    }

    void theScreenshotAlertReadsAsWrittenAndCanBeSuppressed() {
        PresentationFixture f;
        const ClipboardItem first = f.addImage(std::string("/tmp/a.png"), Qt::red);
        const ClipboardItem second = f.addImage(std::string("/tmp/b.png"), Qt::blue);
        f.dialogs.answerNext(1, true); // Cancel, with "Do not show this again" ticked
        f.actions.deleteItem(first, true);
        QVERIFY(f.store.item(first.id));
        QCOMPARE(f.dialogs.asked.size(), std::size_t(1));
        const Alert& alert = f.dialogs.asked.front();
        QCOMPARE(alert.message, QStringLiteral("The screenshot file will be moved to the Trash"));
        QVERIFY(alert.informativeText.startsWith("Deleting this item also moves the original"));
        QCOMPARE(alert.buttons.size(), std::size_t(2));
        QCOMPARE(alert.buttons[0].title, QStringLiteral("Delete"));
        QCOMPARE(alert.suppressionTitle, std::optional<QString>("Do not show this again"));
        // The tick is remembered although the answer was Cancel: it settles whether to ask again,
        // not what happens to this item.
        QVERIFY(f.defaults->boolean("suppressScreenshotFileDeleteAlert", false));

        // With the question suppressed, deletion goes ahead as if Delete had been chosen, and the
        // original file goes to the trash too.
        f.actions.deleteItem(second, true); // no second question
        QCOMPARE(f.dialogs.asked.size(), std::size_t(1));
        QVERIFY(!f.store.item(second.id));
        QCOMPARE(f.services.log, (Log{"trash b.png"}));
    }

    void aTextWithoutOriginalPathIsDeletedWithoutAQuestion() {
        PresentationFixture f;
        const ClipboardItem text = f.addTexts({"x"}).front();
        // The trash setting is on, but a text has no file to move, so there is nothing to ask
        // about.
        f.actions.deleteItem(text, true);
        QVERIFY(f.dialogs.asked.empty());
        QVERIFY(!f.store.item(text.id));
    }

    void directActionsAndLinksHideWithoutGivingTheFocusBack() {
        PresentationFixture f;
        f.actions.perform(RunTerminalAction{"ls -la"});
        f.actions.openURL("https://example.org/a?b=c");
        // Both actions run before their "hide", and neither says "reactivate": giving the focus
        // back could take it from the window that was just opened.
        QCOMPARE(f.services.log,
                 (Log{"perform Open Terminal", "hide", "open https://example.org/a?b=c", "hide"}));
    }
};

// One test builds a QWidget, which Qt allows only with a QApplication, so a main without a GUI
// would not do here.
TANDLE_QTEST_MAIN(ItemActionsTest);
#include "ItemActionsTest.moc"
