/*
 * Exercises the note field of the popover with real key events and focus changes, and the message
 * shown when a search or filter finds nothing. Typed text goes from the field into the model's
 * `noteDraft`; Return or loss of focus turns the draft into a store item, and the executor has to
 * run before that item can be read. An empty draft means an open composer, nullopt a closed one.
 */
#include "tandle/popover/NoteComposer.h"
#include "app/rows/RowFixture.h"
#include "core/model/FilterEmptyStateFormatter.h"
#include "core/store/HistoryStore.h"
#include "support/QtTestRegistry.h"

#include <QTest>
#include <QVBoxLayout>

using namespace tandle;
using namespace tandle::test;

namespace {

// The window comes first because the two widgets take it as their parent, and it deletes them. The
// model and store are in the base class, so they outlive the composer.
struct NoteFixture : RowFixture {
    QWidget window;
    QLineEdit* other = new QLineEdit(&window);
    NoteComposer* composer = new NoteComposer(model, store, &window);
    // Whether the window really became active. Cases that depend on true keyboard focus check it
    // first, so a failure points at the desktop and not at the composer.
    bool active = false;

    NoteFixture() {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(other);
        column->addWidget(composer);
        window.show();
        window.activateWindow();
        active = QTest::qWaitForWindowActive(&window);
        open();
    }
    // All three fields change in one update, so the search and the note never both claim the
    // keyboard.
    void open() {
        model.update([](PopoverState& s) {
            s.isSearchFocused = false;
            s.noteDraft = std::string();
            s.isNoteFocused = true;
        });
    }
    // One key event carrying the text, as an input method delivers it.
    void type(const QString& text) {
        // The whole text goes in one event under an unknown key, which lets Hebrew and emoji in
        // without a matching key on the keyboard.
        QTest::sendKeyEvent(QTest::Press, composer->field(), Qt::Key_unknown, text, Qt::NoModifier);
    }
    // The list has its newest item first. It must not be empty, which the fixture's five rows
    // ensure.
    ClipboardItem newest() { return store.items.get().front(); }
};

} // namespace

class NoteComposerTest : public QObject {
    Q_OBJECT

private slots:
    void returnSavesTheTrimmedNoteAsFromTandle() {
        NoteFixture f;
        QVERIFY(f.active);
        QVERIFY(f.composer->field()->hasFocus());
        // Set through the model, as the draft holds line breaks. Blanks and breaks at both ends
        // are dropped on saving, leaving "hello".
        f.model.update([](PopoverState& s) { s.noteDraft = " \n hello \n"; });
        QTest::keyClick(f.composer->field(), Qt::Key_Return);
        f.executor.runMain();
        QCOMPARE(f.newest().text, std::optional<std::string>("hello"));
        QCOMPARE(f.newest().sourceAppName, std::optional<std::string>("tandle"));
        // The composer has closed, and the keyboard goes back to the search.
        QCOMPARE(f.model.state().noteDraft, std::nullopt);
        QVERIFY(f.model.state().isSearchFocused);
    }

    void shiftReturnDoesNotSaveAndCtrlBackspaceEmpties() {
        NoteFixture f;
        f.type(QStringLiteral("שלום 👋"));
        QCOMPARE(f.model.state().noteDraft, std::optional<std::string>("שלום 👋"));
        QTest::keyClick(f.composer->field(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(f.store.items.get().size(), std::size_t(5));
        QTest::keyClick(f.composer->field(), Qt::Key_Backspace, Qt::ControlModifier);
        // Emptied, not nullopt: the composer stays open for a new note.
        QCOMPARE(f.model.state().noteDraft, std::optional<std::string>(""));
        QCOMPARE(f.composer->field()->text(), QString());
    }

    void commandKeysReachTheKeyMapWhileTheNoteHasTheKeyboard() {
        NoteFixture f;
        QVERIFY(f.active);
        QLineEdit* field = f.composer->field();
        f.type(QStringLiteral("draft"));
        // Outside picking Ctrl+A is no command: the field selects its text.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(field->selectedText(), QStringLiteral("draft"));
        // With the cursor at 0 the field's own Ctrl+K would cut all of "draft" and its Ctrl+E
        // would move to position 5. An unchanged text and position below thus show that the key
        // map took both.
        field->setCursorPosition(0);

        // Ctrl+K picks the highlighted row (the field would cut to the end of the line).
        QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier);
        f.executor.runMain();
        QVERIFY(f.model.state().isSelecting);
        QCOMPARE(f.letters(f.model.state().staging.picks()), QStringLiteral("a"));
        QCOMPARE(field->text(), QStringLiteral("draft"));

        // While picking, Ctrl+A picks every row instead of selecting the text.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        f.executor.runMain();
        QCOMPARE(f.letters(f.model.state().staging.picks()), QStringLiteral("abcde"));
        QVERIFY(field->selectedText().isEmpty());

        // Ctrl+E edits the target row (the field would move to the end of the line).
        f.services.log.clear();
        QTest::keyClick(field, Qt::Key_E, Qt::ControlModifier);
        f.executor.runMain();
        QCOMPARE(f.logText(), QStringLiteral("edit note a"));
        QCOMPARE(field->cursorPosition(), 0);
        QVERIFY(field->hasFocus());
    }

    void leavingTheFieldSavesTheNote() {
        NoteFixture f;
        f.type("note f");
        // No Return is pressed; moving the focus to the other field is enough to save.
        f.other->setFocus(Qt::MouseFocusReason);
        f.executor.runMain();
        QCOMPARE(f.newest().text, std::optional<std::string>("note f"));
        QCOMPARE(f.model.state().noteDraft, std::nullopt);
    }

    void aNoteUnderATagFilterCarriesTheTag() {
        NoteFixture f;
        const CustomTag work = f.store.createTag("Work");
        f.model.update([&](PopoverState& s) { s.selectedTagID = work.id; });
        QCOMPARE(f.composer->field()->placeholderText(), QStringLiteral("Write a note in Work…"));
        f.type("tagged");
        QTest::keyClick(f.composer->field(), Qt::Key_Return);
        f.executor.runMain();
        QCOMPARE(f.newest().folderID, std::optional<Uuid>(work.id));
        // Once the tag is gone from the store's folders, the placeholder can no longer name it and
        // falls back to the general text.
        f.store.deleteFolder(work.id);
        f.executor.runMain();
        QCOMPARE(notePlaceholder(f.model.state(), f.store.folders.get()),
                 QStringLiteral("Write a note…"));
    }

    // The text equals that of an existing row, so the history stays at five items and the old row
    // moves to the front.
    void aNoteLikeAnExistingItemMovesItToTheTop() {
        NoteFixture f;
        f.type("note c");
        QTest::keyClick(f.composer->field(), Qt::Key_Return);
        f.executor.runMain();
        QCOMPARE(f.store.items.get().size(), std::size_t(5));
        QCOMPARE(f.newest().text, std::optional<std::string>("note c"));
    }

    void theEmptyStateNamesTheSearchOrTheFilters() {
        RowFixture f;
        // Never shown, which is why the button is checked with `isHidden`: `isVisible` would be
        // false for any child of an unshown parent.
        FilterEmptyState empty{f.model, f.store};
        f.model.update([](PopoverState& s) { s.query = "zzz ‏עברית"; });
        QCOMPARE(empty.message()->text(), QStringLiteral("No results for ‘zzz ‏עברית’"));
        QVERIFY(!empty.clearButton()->isHidden());
        // Clearing empties the query; with no other filter set there is nothing left to clear, so
        // the button hides itself.
        QTest::mouseClick(empty.clearButton(), Qt::LeftButton);
        QCOMPARE(f.model.state().query, std::string());
        QVERIFY(empty.clearButton()->isHidden());
        f.model.update([](PopoverState& s) {
            s.selectedCategory = ItemCategory::favorites;
            s.selectedAppBundleID = "org.example.editor";
        });
        QCOMPARE(empty.message()->text(),
                 QString::fromStdString(FilterEmptyStateFormatter::message(
                     ItemCategory::favorites, std::nullopt, std::nullopt, std::string("Editor"))));
        // The comparison above takes its text from the formatter, so this line checks separately
        // that the bundle id was turned into the application's name.
        QVERIFY(empty.message()->text().contains("Editor"));
    }
};

TANDLE_QTEST_MAIN(NoteComposerTest);
#include "NoteComposerTest.moc"
