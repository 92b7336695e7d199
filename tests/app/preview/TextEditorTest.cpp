/*
 * Exercises the separate text editor: opening an item, typing, transforming, saving, and the
 * several ways of closing. An item goes in through editor.show(), its text lives in the view model
 * as a buffer beside the starting text, and only a save carries the buffer to the store. Tests act
 * through the keyboard, the view's methods or the model, then compare the buffer, the message and
 * the stored text. Messages expire on the executor's clock, which a test moves forward by hand.
 */
#include "app/preview/PreviewFixture.h"
#include "support/QtTestRegistry.h"
#include "tandle/presentation/EditableText.h"
#include "tandle/preview/EditTransform.h"
#include "tandle/preview/TextEditorModalView.h"
#include "tandle/preview/TextEditorWindowController.h"

#include <QPlainTextEdit>
#include <QTest>

using namespace tandle;
using tandle::test::PreviewFixture;

namespace {

struct EditorFixture : PreviewFixture {
    // The base part, editor included, is constructed before this member, so the reference can be
    // bound here.
    TextEditorViewModel& editorModel = editor.viewModel();

    // window() builds the window if there is none, so calling this has that effect too. The cast
    // is unchecked and holds only while the content view is a TextEditorModalView.
    TextEditorModalView& view() {
        return *static_cast<TextEditorModalView*>(editor.window()->contentView());
    }
    // Shown and key, as a window system delivers keys to it.
    bool showAndWait(const ClipboardItem& item) {
        // If show() refuses the item, && skips the wait, which would otherwise run until it times
        // out.
        return editor.show(item) && QTest::qWaitForWindowActive(editor.window());
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(view().editor(), key, modifiers);
        // Follows every key, so a test can check the outcome on its next line.
        settle();
    }
};

} // namespace

class TextEditorTest : public QObject {
    Q_OBJECT

private slots:
    void closingAHiddenEditorWithoutAnEditingPreviewChangesNothing() {
        EditorFixture f;
        // Serves as a marker: if close() reset the model of an editor that was never shown, this
        // text would be gone.
        f.editorModel.text.set("kept");
        f.editor.close();
        QCOMPARE(f.editorModel.text.get(), std::string("kept"));
        QVERIFY(!f.editor.isVisible());
    }

    void closingAHiddenEditorClosesAnEditingPreviewOnly() {
        EditorFixture f;
        f.preview.showForEditing(f.text("in the preview"), {});
        f.editorModel.text.set("kept");
        // The editor is hidden, so its close passes to the preview, which is editing. The editor's
        // own buffer is left alone.
        f.editor.close();
        QVERIFY(!f.preview.isVisible());
        QCOMPARE(f.editorModel.text.get(), std::string("kept"));
        // A preview that only shows stays.
        f.preview.showPreview(f.text("only shown"), std::nullopt, nullptr, {});
        f.editor.close();
        QVERIFY(f.preview.isVisible());
    }

    void closingAShownEditorResetsItButKeepsItsCancelAction() {
        EditorFixture f;
        QVERIFY(f.editor.show(f.text("note")));
        QVERIFY(f.editor.isVisible());
        QCOMPARE(f.editorModel.originalText.get(), std::string("note"));
        // Raised only to give closing a message to clear.
        f.editorModel.showToast("Applied UPPERCASE");
        f.editor.close();
        QVERIFY(!f.editor.window()->isVisible());
        QVERIFY(!f.editorModel.item.get());
        QCOMPARE(f.editorModel.text.get(), std::string());
        QCOMPARE(f.editorModel.originalText.get(), std::string());
        QVERIFY(!f.editorModel.message().get());
        QVERIFY(!f.editorModel.onSave);
        // Unlike onSave, this action is set before any showing and belongs to the editor itself.
        // Clearing it would leave the next showing without a way to cancel.
        QVERIFY(f.editorModel.onCancel);
        QVERIFY(!f.editor.isVisible());
    }

    void theWindowSystemsCloseResetsEvenAHiddenEditor() {
        EditorFixture f;
        f.editorModel.text.set("left over");
        // The window is built here but never shown. Its close event resets the model regardless,
        // whereas editor.close() on a hidden editor keeps the text.
        f.editor.window()->close();
        QCOMPARE(f.editorModel.text.get(), std::string());
        QVERIFY(!f.editor.isVisible());
    }

    void theWindowIsBuiltByTheFirstShowingAndKept() {
        EditorFixture f;
        QVERIFY(!f.editor.windowIfBuilt());
        QVERIFY(f.editorModel.onCancel);
        // Closing before any showing must not build a window just to hide it.
        f.editor.close();
        QVERIFY(!f.editor.windowIfBuilt());

        // Hebrew, Cyrillic and an emoji go from QString to UTF-8 for the store and back to QString
        // in the editor, and must arrive unchanged.
        const QString text = QStringLiteral("שלום мир 👋");
        QVERIFY(f.editor.show(f.text(text.toStdString())));
        TextEditorPanel* window = f.editor.windowIfBuilt();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(f.view().editor()->toPlainText(), text);
        f.editor.close();
        QVERIFY(!window->isVisible());

        QVERIFY(f.editor.show(f.text("again")));
        QCOMPARE(f.editor.windowIfBuilt(), window);
        QCOMPARE(f.view().editor()->toPlainText(), QStringLiteral("again"));
    }

    void escapeClosesWithoutSaving() {
        EditorFixture f;
        const ClipboardItem item = f.text("draft");
        QVERIFY(f.showAndWait(item));
        // Typed text goes in at the cursor, so it is moved behind "draft" first.
        f.view().editor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(f.view().editor(), " more");
        // Typing reaches the buffer at once, which shows that Escape really had a change to
        // discard.
        QCOMPARE(f.editorModel.text.get(), std::string("draft more"));
        f.key(Qt::Key_Escape);
        QVERIFY(!f.editor.isVisible());
        QCOMPARE(f.store.item(item.id)->text, std::optional<std::string>("draft"));
    }

    void ctrlReturnSavesThroughTheStoreAndCloses() {
        EditorFixture f;
        const ClipboardItem item = f.text("draft");
        QVERIFY(f.showAndWait(item));
        f.view().editor()->selectAll();
        QTest::keyClicks(f.view().editor(), "final");
        f.key(Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!f.editor.isVisible());
        // Read through a reopened store, so the new text must have been written and not merely
        // changed in memory.
        QCOMPARE(f.reopenStore()->item(item.id)->text, std::optional<std::string>("final"));
    }

    void savingABlankTextStoresNothingAndKeepsTheEditorOpen() {
        EditorFixture f;
        const ClipboardItem item = f.text("keep");
        QVERIFY(f.showAndWait(item));
        bool saved = false;
        // Replaces the editor's own save action with a flag, so any attempt to save is noticed.
        f.editorModel.onSave = [&saved](const std::string&) { saved = true; };
        f.view().editor()->selectAll();
        // Typing over the selection leaves one space: not empty, but blank, and therefore refused
        // with the message the preview uses too.
        f.key(Qt::Key_Space);
        f.key(Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!saved);
        QVERIFY(f.editor.isVisible());
        QCOMPARE(f.editorModel.message().get(),
                 std::optional(QuickLookViewModel::emptyTextMessage));
        QCOMPARE(f.store.item(item.id)->text, std::optional<std::string>("keep"));
    }

    void aCutTextWhoseCompleteTextCannotBeReadIsNotOpened() {
        EditorFixture f;
        const ClipboardItem stored = f.text(std::string(600, 'z'));
        ClipboardItem cut = stored;
        cut.text = std::string(500, 'z');
        cut.isTextTruncated = true;
        // With the row gone, the 600 characters behind the 500 in hand cannot be fetched. Opening
        // the cut text would let a save replace the whole with a part, so show() must answer
        // false.
        f.store.deleteItem(stored);
        QVERIFY(!f.editor.show(cut));
        QVERIFY(!f.editor.isVisible());
        // Readable, it opens with the whole text.
        const ClipboardItem whole = f.text(std::string(600, 'y'));
        cut = whole;
        cut.text = std::string(500, 'y');
        cut.isTextTruncated = true;
        QVERIFY(f.editor.show(cut));
        QCOMPARE(f.editorModel.text.get(), std::string(600, 'y'));
    }

    void transformsChangeOnlyTheBufferAndSaySo_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("transform");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("message");
        // Upper-casing can change the length: ß becomes SS, and 6 letters become 7.
        QTest::newRow("upper case") << "straße" << int(EditTransform::upperCase) << "STRASSE"
                                    << "Applied UPPERCASE";
        // An empty message stands for no message at all, as the test reads a missing one as an
        // empty string. A transform that changes nothing stays silent.
        QTest::newRow("already upper case: nothing")
            << "ABC" << int(EditTransform::upperCase) << "ABC"
            << "";
        QTest::newRow("title case, Cyrillic")
            << "привет мир" << int(EditTransform::titleCase) << "Привет Мир"
            << "Applied Title Case";
        // The keys come out sorted, with two spaces of indent and a space on both sides of the
        // colon.
        QTest::newRow("format JSON") << R"({"b":1,"a":2})" << int(EditTransform::formatJSON)
                                     << "{\n  \"a\" : 2,\n  \"b\" : 1\n}"
                                     << "Applied Format JSON";
        // Text that cannot be parsed stays as it is but is reported, unlike a transform that
        // merely has nothing to change.
        QTest::newRow("format text that is no JSON")
            << "not json" << int(EditTransform::formatJSON) << "not json"
            << "Invalid syntax for Format JSON";
        QTest::newRow("minify text that is no JSON")
            << "[1," << int(EditTransform::minifyJSON) << "[1,"
            << "Invalid syntax for Minify JSON";
        // The slash is escaped as well, and a space becomes %20 and not a plus sign.
        QTest::newRow("url encode") << "a b/c" << int(EditTransform::urlEncode) << "a%20b%2Fc"
                                    << "Applied URL Encode";
        QTest::newRow("url decode of a bad escape: nothing")
            << "100%" << int(EditTransform::urlDecode) << "100%"
            << "";
        // Blank lines at both ends go and each line loses its outer spaces, but the blank line
        // between the two stays.
        QTest::newRow("trim whitespace") << "\n\n  one  \n\n two \n"
                                         << int(EditTransform::cleanPlainText) << "one\n\ntwo"
                                         << "Applied Clean Plain Text";
        QTest::newRow("kebab case")
            << "Hello Wörld 🌱" << int(EditTransform::kebabCase) << "hello-wörld-🌱"
            << "Applied kebab-case";
    }
    void transformsChangeOnlyTheBufferAndSaySo() {
        QFETCH(QString, text);
        QFETCH(int, transform);
        QFETCH(QString, after);
        QFETCH(QString, message);
        EditorFixture f;
        const ClipboardItem item = f.text("stored");
        QVERIFY(f.editor.show(item));
        // Set after the item is shown, so buffer and stored text differ from the start and the
        // last check can tell them apart.
        f.editorModel.text.set(text.toStdString());
        f.view().applyTransform(static_cast<EditTransform>(transform));
        QCOMPARE(QString::fromStdString(f.editorModel.text.get()), after);
        QCOMPARE(f.editorModel.message().get().value_or(QString()), message);
        QCOMPARE(f.store.item(item.id)->text, std::optional<std::string>("stored"));
    }

    void resetBringsBackTheStartingText() {
        EditorFixture f;
        QVERIFY(f.editor.show(f.text("start")));
        f.view().applyTransform(EditTransform::upperCase);
        // The buffer is "START" by now; reset takes the text the editor was opened with, without
        // undoing the transform step by step.
        f.view().resetText();
        QCOMPARE(f.editorModel.text.get(), std::string("start"));
        QCOMPARE(f.editorModel.message().get(), std::optional(resetMessage));
    }

    void aReplacedMessageStaysItsFullTwoSeconds() {
        EditorFixture f;
        QVERIFY(f.editor.show(f.text("abc")));
        f.view().applyTransform(EditTransform::upperCase);
        // The first message would end at 2 seconds and is replaced at 1.5. At 2.5 the new one must
        // still stand, so the first one's timer may not clear it; its own time is up at 3.5.
        f.executor.advance(1.5);
        f.view().applyTransform(EditTransform::lowerCase);
        f.executor.advance(1);
        QCOMPARE(f.editorModel.message().get(), std::optional<QString>("Applied lowercase"));
        f.executor.advance(1);
        QVERIFY(!f.editorModel.message().get());
    }
};

TANDLE_QTEST_MAIN(TextEditorTest);
#include "TextEditorTest.moc"
