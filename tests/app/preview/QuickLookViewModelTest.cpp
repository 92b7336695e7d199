/*
 * Exercises the view model behind the preview without a window: loading an item of each kind,
 * counting and cutting texts, decoding pictures, editing with save and cancel, and short messages.
 * Tests load an item, call the model and read its observable values. Timers and background work go
 * through the fixture's executor, so time passes only by advance and queued reads finish by drain.
 * Tests of texts cut in the history list reopen the store, because that is when the list holds
 * only the beginning, and give the reopened store a model of its own.
 */
#include "tandle/preview/QuickLookViewModel.h"
#include "app/preview/PreviewFixture.h"
#include "support/QtTestRegistry.h"
#include "tandle/presentation/EditableText.h"

#include "core/store/HistoryStore.h"

#include <QTest>

#include <algorithm>
#include <cctype>

using namespace tandle;
using tandle::test::PreviewFixture;

namespace {

using Log = std::vector<std::string>;

// Counts the decodings: each loading of an image publishes the decoded picture once.
struct DecodeCounter {
    // Goes up at each change of the loaded picture, so it shows an extra decode even when the
    // final size is right.
    int count = 0;
    Connection connection;
    // The connected function holds the address of this counter, so the counter must not be copied
    // or moved while connected.
    explicit DecodeCounter(QuickLookViewModel& model)
        : connection(model.loadedImage.changed.connect([this](const QImage&) { ++count; })) {}
};

} // namespace

class QuickLookViewModelTest : public QObject {
    Q_OBJECT

private slots:
    void aTextShowsItsStatisticsAndWholeText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("characters");
        // The new line counts as a character: 11 for the first line, 1 for the break and 5 for
        // "again" make 17.
        QTest::newRow("latin") << "hello world\nagain" << 2 << 3 << 17;
        QTest::newRow("right to left") << "مرحبا بالعالم" << 1 << 2 << 13;
        // Characters are counted as a reader sees them: the family of three joined emoji is one,
        // so 1 + 1 + 6 + 1 + 1 gives 10. Only "sprout" is a word.
        QTest::newRow("emoji, which are no words")
            << "🌱 sprout 👩‍👩‍👧" << 1 << 1 << 10;
        QTest::newRow("chinese") << "你好 世界" << 1 << 2 << 5;
    }
    void aTextShowsItsStatisticsAndWholeText() {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QFETCH(int, words);
        QFETCH(int, characters);
        PreviewFixture f;
        const ClipboardItem item = f.text(text.toStdString());
        f.model.loadItem(item, std::nullopt, {});
        QVERIFY(f.model.textStats.get());
        QCOMPARE(int(f.model.textStats.get()->lines), lines);
        QCOMPARE(int(f.model.textStats.get()->words), words);
        QCOMPARE(int(f.model.textStats.get()->characters), characters);
        QCOMPARE(f.model.previewText.get(), text.toStdString());
        QVERIFY(f.model.loadedImage.get().isNull());
        QVERIFY(!f.model.imageUnavailable.get());
    }

    void otherKindsHaveNoStatisticsNorText() {
        PreviewFixture f;
        // A text is loaded first, so that statistics or text left over from it would show up in
        // the checks below.
        f.model.loadItem(f.text("first"), std::nullopt, {});
        ClipboardItem noText;
        noText.kind = ItemKind::text;
        for (const ClipboardItem& item :
             {noText, PreviewFixture::fileItem("/tmp/report.pdf"), PreviewFixture::imageItem()}) {
            f.model.loadItem(item, std::nullopt, {});
            QVERIFY(!f.model.textStats.get());
            QCOMPARE(f.model.previewText.get(), std::string());
        }
        // A text item without text cannot be edited.
        f.model.loadItem(noText, std::nullopt, {});
        // Mode 1 is edit and mode 0 is preview.
        f.model.setEditMode(1);
        QVERIFY(!f.model.isEditing.get());
        f.model.loadItem(std::nullopt, std::nullopt, {});
        QVERIFY(!f.model.item.get());
    }

    void aLongTextShowsItsFirstHundredThousandCharactersUntilAskedForAll() {
        PreviewFixture f;
        // 250,000 characters but 250,001 bytes, as the last one takes two in UTF-8. It lies beyond
        // the shown part, so it appears only when the whole text is asked for.
        const std::string body = std::string(249'999, 'a') + "é";
        const ClipboardItem item = f.text(body);
        f.model.loadItem(item, std::nullopt, {});
        QCOMPARE(QString::fromStdString(f.model.previewText.get()).size(), 100'000);
        f.model.toggleShowAllText();
        QCOMPARE(f.model.previewText.get(), body);
        QVERIFY(f.model.isForceShowingAllText.get());
        // Loading again, even the same item, goes back to the cut view.
        f.model.loadItem(item, std::nullopt, {});
        QVERIFY(!f.model.isForceShowingAllText.get());
        QCOMPARE(QString::fromStdString(f.model.previewText.get()).size(), 100'000);
    }

    void aCutTextIsShownWithItsCompleteText() {
        PreviewFixture f;
        const std::string body = std::string(700, 'x') + " مرحبا";
        f.text(body);
        // The reopened store lists the text cut, while the record in the database is complete.
        const auto reopened = f.reopenStore();
        const ClipboardItem cut = reopened->items.get().front();
        QVERIFY(cut.isTextTruncated);
        QuickLookViewModel model(*reopened, f.executor);
        model.loadItem(cut, std::nullopt, {});
        QCOMPARE(model.item.get()->text, std::optional(body));
        QVERIFY(!model.item.get()->isTextTruncated);
        // 700 letters, a space and five Arabic letters make 706, so the count covers the complete
        // text and not the listed part.
        QCOMPARE(model.textStats.get()->characters, std::int64_t(706));
    }

    // Space on a large text shows its listed beginning at once; nothing more of it is read on
    // the main thread: its first 100,000 characters and its counts come from the background, and
    // so does the whole of it when asked for.
    void aLargeTextShowsItsBeginningAtOnceAndIsCountedInTheBackground() {
        PreviewFixture f;
        std::string body;
        // Adds lines until the text is just past the limit for large texts. The accented letters
        // take two bytes each, so a cut by bytes would differ from a cut by characters.
        for (int line = 0; body.size() <= std::size_t(HistoryStore::largeTextBytes); ++line)
            body += "line " + std::to_string(line) + " of a log, ünïcödé\n";
        f.text(body);
        f.executor.drain(); // the store's copy of the large text's log into the file
        const auto reopened = f.reopenStore();
        const ClipboardItem cut = reopened->items.get().front();
        QVERIFY(reopened->fullTextIsLarge(cut));
        QuickLookViewModel model(*reopened, f.executor);

        model.loadItem(cut, std::nullopt, {});
        QCOMPARE(model.previewText.get(), *cut.text); // the listed beginning
        QVERIFY(model.item.get()->isTextTruncated);
        QVERIFY(!model.textStats.get());                          // not counted yet
        // Loading has only queued the two reads; nothing has run yet, which is why the statistics
        // are still empty.
        QCOMPARE(f.executor.pendingBackground(), std::size_t(2)); // the beginning, the count
        f.executor.drain();
        const std::string beginning = model.previewText.get();
        QCOMPARE(QString::fromStdString(beginning).size(), 100'000);
        // A search from position 0 backwards can match only at the start, so this tests that the
        // shown part is a prefix of the text.
        QVERIFY(body.rfind(beginning, 0) == 0);
        QCOMPARE(*model.item.get()->text, beginning);
        // The item now holds 100,000 characters but is still marked as cut, so its text must not
        // be taken for the complete one.
        QVERIFY(model.item.get()->isTextTruncated);
        QCOMPARE(model.textStats.get(), std::optional(TextStatistics::compute(body, 100'000)));

        model.toggleShowAllText();
        QCOMPARE(model.previewText.get(), beginning); // until read
        f.executor.drain();
        QCOMPARE(model.previewText.get(), body);
        // Going back needs no drain, as the beginning is still at hand.
        model.toggleShowAllText();
        QCOMPARE(model.previewText.get(), beginning);

        // Past what the editor edits without a wait: it is not opened, whatever is read.
        model.loadItem(cut, std::nullopt, {});
        f.executor.drain();
        // Asking for edit mode may queue another read, so the refusal is checked only after the
        // queue is empty.
        model.setEditMode(1);
        f.executor.drain();
        QVERIFY(!model.isEditing.get());
    }

    // Editing the stored beginning of a text whose complete text cannot be read would write
    // that beginning over the complete text: edit mode refuses it.
    void aCutTextWhoseCompleteTextCannotBeReadIsNotEdited() {
        PreviewFixture f;
        const std::string body = std::string(700, 'x');
        const ClipboardItem stored = f.text(body);
        const auto reopened = f.reopenStore();
        const ClipboardItem cut = reopened->items.get().front();
        // The record goes from the database behind the second store's back.
        f.store.deleteItem(stored);
        // The deletion has to reach the database before the model looks for the complete text; the
        // second store still lists its cut copy.
        f.executor.drain();
        QuickLookViewModel model(*reopened, f.executor);
        model.loadItem(cut, std::nullopt, {});
        QVERIFY(model.item.get()->isTextTruncated);
        model.setEditMode(1);
        QVERIFY(!model.isEditing.get());
        QCOMPARE(model.message().get(), std::optional(fullTextUnavailableMessage));
        bool saved = false;
        // The direct way into editing must refuse as well, and a save without an open edit must
        // not call the save action.
        model.beginEditing([&saved](const std::string&) { saved = true; }, true);
        QVERIFY(!model.isEditing.get());
        model.saveEdits();
        QVERIFY(!saved);
    }

    void anImageIsDecodedFittedThenAtActualSizeOnlyWhenTheZoomChanges() {
        PreviewFixture f;
        const auto big = f.pngFile("big.png", 3000, 1500);
        DecodeCounter decodes(f.model);
        f.model.loadItem(PreviewFixture::imageItem(), big, {});
        // The longer side is reduced to 2048 and the other in proportion: 1500 * 2048 / 3000 =
        // 1024.
        QCOMPARE(f.model.loadedImage.get().size(), QSize(2048, 1024));
        QCOMPARE(decodes.count, 1);
        f.model.setZoomedToActualSize(true);
        QCOMPARE(f.model.loadedImage.get().size(), QSize(3000, 1500));
        // Asking for the zoom that is already set must not decode again, so the count stays at 2.
        f.model.setZoomedToActualSize(true);
        QCOMPARE(decodes.count, 2);
        // A new item goes back to fitted and is decoded once, at the fitted limit.
        f.model.loadItem(PreviewFixture::imageItem(), big, {});
        QVERIFY(!f.model.isZoomedToActualSize().get());
        // One more and not two: resetting the zoom while loading must not cause a decode of its
        // own.
        QCOMPARE(decodes.count, 3);
        QCOMPARE(f.model.loadedImage.get().size(), QSize(2048, 1024));
    }

    void anImageWithoutItsStoredFileIsReadFromItsOriginalPath() {
        PreviewFixture f;
        const auto shot = f.pngFile("Screenshot 1.png", 40, 30);
        f.model.loadItem(PreviewFixture::imageItem(shot.string()), std::nullopt, {});
        // A picture smaller than the fitted limit keeps its size and is not enlarged.
        QCOMPARE(f.model.loadedImage.get().size(), QSize(40, 30));
        QVERIFY(!f.model.imageUnavailable.get());
    }

    void anImageThatCannotBeReadIsUnavailableRatherThanPending_data() {
        QTest::addColumn<bool>("broken");
        QTest::newRow("not a picture") << true;
        QTest::newRow("no file at all") << false;
    }
    void anImageThatCannotBeReadIsUnavailableRatherThanPending() {
        QFETCH(bool, broken);
        PreviewFixture f;
        const std::filesystem::path file =
            broken ? f.brokenImageFile("broken.png") : f.dir / "absent.png";
        // A file with unreadable content and a file that does not exist end alike: no picture, and
        // the flag that tells the view to stop waiting.
        f.model.loadItem(PreviewFixture::imageItem(), file, {});
        QVERIFY(f.model.loadedImage.get().isNull());
        QVERIFY(f.model.imageUnavailable.get());
        // Nothing to read at all: no location, no original path.
        f.model.loadItem(PreviewFixture::imageItem(), std::nullopt, {});
        QVERIFY(f.model.imageUnavailable.get());
        // A text is no image waiting for anything.
        f.model.loadItem(f.text("t"), std::nullopt, {});
        QVERIFY(!f.model.imageUnavailable.get());
    }

    // The messages are posted at 0 and 1 seconds and each lasts two. At 2.5 the first timer has
    // run out but must leave the second message alone; at 3 the second one's own timer clears it.
    void aNewerMessageIsNeverClearedByAnOlderTimer() {
        PreviewFixture f;
        f.model.showToast("Applied UPPERCASE");
        f.executor.advance(1);
        f.model.showToast("Applied lowercase");
        f.executor.advance(1.5);
        QCOMPARE(f.model.message().get(), std::optional<QString>("Applied lowercase"));
        f.executor.advance(0.5);
        QVERIFY(!f.model.message().get());
    }

    // Posting an equal message does not restart its time: it is still there at 1.99 seconds and
    // gone at 2.01, though the second posting was at 1.
    void theSameMessageTwiceGoesTwoSecondsAfterItsFirstPosting() {
        PreviewFixture f;
        f.model.showToast("Saved changes");
        f.executor.advance(1);
        f.model.showToast("Saved changes");
        f.executor.advance(0.99);
        QVERIFY(f.model.message().get());
        f.executor.advance(0.02);
        QVERIFY(!f.model.message().get());
    }

    void savingAnOrdinaryEditStoresItAndSaysSo() {
        PreviewFixture f;
        const ClipboardItem item = f.text("draft");
        f.model.loadItem(item, std::nullopt, {});
        // No save action is given this way, so saving writes to the store itself.
        f.model.setEditMode(1);
        QVERIFY(f.model.isEditing.get());
        QVERIFY(!f.model.isDirectEditMode.get());
        f.model.editText.set("final ✓ نهائي");
        f.model.saveEdits();
        QVERIFY(!f.model.isEditing.get());
        QCOMPARE(f.model.item.get()->text, std::optional<std::string>("final ✓ نهائي"));
        QCOMPARE(f.model.previewText.get(), std::string("final ✓ نهائي"));
        QCOMPARE(f.model.message().get(), std::optional(QuickLookViewModel::savedMessage));
        // Read back through a newly opened store, so the text must have reached the file and not
        // only the list in memory.
        QCOMPARE(f.reopenStore()->item(item.id)->text, std::optional<std::string>("final ✓ نهائي"));
        f.executor.advance(2);
        QVERIFY(!f.model.message().get());
    }

    void savingUnchangedTextStillCallsTheSaveActionAndSaysSaved() {
        PreviewFixture f;
        const ClipboardItem item = f.text("same");
        f.model.loadItem(item, std::nullopt, {});
        Log saved;
        // The second argument chooses direct edit mode; false means that a preview is there to
        // return to.
        f.model.beginEditing([&saved](const std::string& t) { saved.push_back(t); }, false);
        f.model.saveEdits();
        QCOMPARE(saved, (Log{"same"}));
        QCOMPARE(f.model.message().get(), std::optional(QuickLookViewModel::savedMessage));
    }

    // The store keeps no blank text: saving one used to say "Saved changes" with nothing stored.
    void savingABlankBufferStoresNothingAndStaysInEditMode_data() {
        QTest::addColumn<QString>("buffer");
        QTest::addColumn<bool>("direct");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("spaces and new lines") << "  \n\t \n" << false;
        // In direct edit mode a successful save closes the preview, so these rows also show that a
        // refused save does not.
        QTest::newRow("blank in direct edit mode") << " " << true;
        // Blank is meant in the Unicode sense: these two characters are spaces although neither is
        // an ASCII one.
        QTest::newRow("no-break and ideographic spaces") << "\u00a0\u3000" << true;
    }
    void savingABlankBufferStoresNothingAndStaysInEditMode() {
        QFETCH(QString, buffer);
        QFETCH(bool, direct);
        PreviewFixture f;
        const ClipboardItem item = f.text("keep me");
        f.model.loadItem(item, std::nullopt, {});
        bool saved = false;
        bool closed = false;
        f.model.onClose = [&closed] { closed = true; };
        f.model.beginEditing([&saved](const std::string&) { saved = true; }, direct);
        f.model.editText.set(buffer.toStdString());
        f.model.saveEdits();
        QVERIFY(!saved);
        QVERIFY(!closed);
        QVERIFY(f.model.isEditing.get());
        QCOMPARE(f.model.isDirectEditMode.get(), direct);
        // The buffer is left as typed, so the user can go on from it after the message.
        QCOMPARE(f.model.editText.get(), buffer.toStdString());
        QCOMPARE(f.model.message().get(), std::optional(QuickLookViewModel::emptyTextMessage));
        QCOMPARE(f.reopenStore()->item(item.id)->text, std::optional<std::string>("keep me"));
    }

    void directEditModeClosesOnSaveAndCancelButNotOnSwitchingToPreview() {
        PreviewFixture f;
        const ClipboardItem item = f.text("direct");
        int closes = 0;
        f.model.onClose = [&closes] { ++closes; };
        Log saved;
        // Starts each round afresh, as each of the three endings leaves edit mode. The closes and
        // the saved texts add up over the rounds.
        const auto direct = [&] {
            f.model.loadItem(item, std::nullopt, {});
            f.model.beginEditing([&saved](const std::string& t) { saved.push_back(t); }, true);
        };
        direct();
        f.model.editText.set("direct, saved");
        f.model.saveEdits();
        QCOMPARE(closes, 1);
        QCOMPARE(saved, (Log{"direct, saved"}));
        // The preview closes on this save, so no message is posted for it.
        QVERIFY(!f.model.message().get());

        direct();
        f.model.cancelEditing();
        QCOMPARE(closes, 2);
        QCOMPARE(f.model.editText.get(), std::string());

        direct();
        f.model.setEditMode(0);
        // Still 2: switching to the preview ends the edit without closing, and the text is not
        // saved either.
        QCOMPARE(closes, 2);
        QVERIFY(!f.model.isEditing.get());
        QCOMPARE(saved.size(), std::size_t(1));
    }

    void loadingTheSameItemKeepsTheEditButAnotherEndsItQuietly() {
        PreviewFixture f;
        // The newest text comes first, so items[1] is "one" and items[0] is "two".
        const auto items = f.addTexts({"one", "two"});
        int closes = 0;
        f.model.onClose = [&closes] { ++closes; };
        f.model.loadItem(items[1], std::nullopt, {});
        f.model.beginEditing({}, true);
        f.model.editText.set("one, edited");
        // The same item may be loaded again while it is being edited; the typed text has to
        // survive that.
        f.model.loadItem(items[1], std::nullopt, {});
        QVERIFY(f.model.isEditing.get());
        QCOMPARE(f.model.editText.get(), std::string("one, edited"));
        // Another item ends the edit without calling onClose, even in direct edit mode, since the
        // preview goes on with the new item. The edit is dropped and "one" stays stored.
        f.model.loadItem(items[0], std::nullopt, {});
        QVERIFY(!f.model.isEditing.get());
        QVERIFY(!f.model.isDirectEditMode.get());
        QCOMPARE(f.model.editText.get(), std::string());
        QCOMPARE(closes, 0);
        QCOMPARE(f.store.item(items[1].id)->text, std::optional<std::string>("one"));
    }

    void aCopyActionIsKeptUntilANewOneComes() {
        PreviewFixture f;
        const auto items = f.addTexts({"a", "b"});
        Log copied;
        f.model.loadItem(items[0], std::nullopt,
                         [&copied](const ClipboardItem& i) { copied.push_back(*i.text); });
        // An empty action does not replace the one from the first load, so the copy below still
        // reaches it, now with the second item, "a".
        f.model.loadItem(items[1], std::nullopt, {});
        f.model.onCopy(*f.model.item.get());
        QCOMPARE(copied, (Log{"a"}));
    }

    // A text too long for a text widget to lay out and edit at each key is refused, with its
    // size; its preview stays, and one just short enough opens for editing.
    void aTextTooLongToEditIsRefusedWithItsSize() {
        PreviewFixture f;
        // One byte over the limit is refused and exactly the limit is accepted, so the limit
        // itself still counts as editable.
        const std::string tooLong(maxEditableTextBytes + 1, 'x');
        const std::string longest(maxEditableTextBytes, 'y');
        f.addTexts({tooLong, longest});
        f.model.loadItem(f.itemWithText(tooLong), std::nullopt, {});
        f.model.beginEditing({}, false);
        // The complete text may have to be read in the background before the model can decide, so
        // the queue is emptied first.
        f.executor.drain();
        QVERIFY(!f.model.isEditing.get());
        QVERIFY(f.model.message().get());
        QVERIFY(f.model.message().get()->startsWith(
            QStringLiteral("This text is too long to edit here (1")));
        QVERIFY(f.model.editText.get().empty());

        f.model.loadItem(f.itemWithText(longest), std::nullopt, {});
        f.model.beginEditing({}, false);
        f.executor.drain();
        QVERIFY(f.model.isEditing.get());
        QCOMPARE(f.model.editText.get().size(), std::size_t(maxEditableTextBytes));
    }

    void choosingEditForAnImageLeavesTheControlOnPreview() {
        PreviewFixture f;
        f.model.loadItem(PreviewFixture::imageItem(), f.pngFile("p.png", 4, 4), {});
        int announced = 0;
        // Connected after loading, so that only the refused switch is counted.
        const Connection c = f.model.isEditing.changed.connect([&announced](bool) { ++announced; });
        f.model.setEditMode(1);
        QVERIFY(!f.model.isEditing.get());
        // The value stays false but is announced once, so that a control already moved to Edit
        // hears of it and goes back to Preview.
        QCOMPARE(announced, 1);
    }
};

TANDLE_QTEST_MAIN(QuickLookViewModelTest);
#include "QuickLookViewModelTest.moc"
