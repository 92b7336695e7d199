/*
 * Checks which key does what in the preview window, first as a table of calls to
 * quickLookKeyAction, then by sending key clicks to a shown window. The window tests build a
 * fixture, show an item, press keys and read the outcome from the view model, the store, the
 * preview's visibility or the texts noted by the copy action. Showing has to come before pressing,
 * because the clicks go to the native window handle of the preview. Both show and press call
 * settle before they return, so the checks can follow directly.
 */
#include "tandle/preview/QuickLookKeyMap.h"
#include "app/preview/PreviewFixture.h"
#include "support/QtTestRegistry.h"
#include "tandle/preview/QuickLookContentView.h"
#include "tandle/preview/QuickLookWindowView.h"

#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

using namespace tandle;
using tandle::test::labelOf;
using tandle::test::PreviewFixture;

namespace {

using Action = QuickLookKeyAction;

// One case of the table: a key, its modifiers and the edit state, with the action they must give.
// The name is what a failing case prints.
struct KeyRow {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool editing;
    Action expected;
};

// In the table a bare none means that no modifier is held, while Action::none is the result for a
// key that triggers nothing.
const Qt::KeyboardModifiers none = Qt::NoModifier;
const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
const Qt::KeyboardModifiers alt = Qt::AltModifier;

// Modifiers have to match exactly: Return copies but Shift+Return gives none. The exception is the
// keypad flag, which Qt sets for the keypad's Enter and which must not make it differ from Return.
// The edit state decides as well: Ctrl+Return gives none while previewing and save while editing,
// and plain Return, Space and Ctrl+C give none while editing so that the editor can have them.
const std::vector<KeyRow> keyRows{
    {"Return copies", Qt::Key_Return, none, false, Action::copy},
    {"keypad Enter copies", Qt::Key_Enter, Qt::KeypadModifier, false, Action::copy},
    {"Ctrl+C copies", Qt::Key_C, ctrl, false, Action::copy},
    {"Ctrl+E toggles", Qt::Key_E, ctrl, false, Action::toggleEditOrAnnotate},
    {"Space closes", Qt::Key_Space, none, false, Action::close},
    {"Alt+Space closes", Qt::Key_Space, alt, false, Action::close},
    {"Esc cancels or closes", Qt::Key_Escape, none, false, Action::cancelOrClose},
    {"Ctrl+Return outside edit mode", Qt::Key_Return, ctrl, false, Action::none},
    {"Shift+Return is not Return", Qt::Key_Return, Qt::ShiftModifier, false, Action::none},
    {"Ctrl+Shift+C is not Ctrl+C", Qt::Key_C, ctrl | Qt::ShiftModifier, false, Action::none},
    {"Ctrl+Space is not Space", Qt::Key_Space, ctrl, false, Action::none},
    {"Ctrl+W is the panel's", Qt::Key_W, ctrl, false, Action::none},
    {"a letter", Qt::Key_A, none, false, Action::none},
    {"editing: Return types", Qt::Key_Return, none, true, Action::none},
    {"editing: Ctrl+C is the editor's", Qt::Key_C, ctrl, true, Action::none},
    {"editing: Space types", Qt::Key_Space, none, true, Action::none},
    {"editing: Alt+Space types", Qt::Key_Space, alt, true, Action::none},
    {"editing: Ctrl+E leaves", Qt::Key_E, ctrl, true, Action::toggleEditOrAnnotate},
    {"editing: Esc cancels", Qt::Key_Escape, none, true, Action::cancelOrClose},
    {"editing: Ctrl+Return saves", Qt::Key_Return, ctrl, true, Action::save},
    {"editing: Ctrl+Enter saves", Qt::Key_Enter, ctrl | Qt::KeypadModifier, true, Action::save},
};

// The preview shown on an item with a recording copy action.
struct KeyFixture : PreviewFixture {
    // Labels of the copied items in order; copying the same item twice adds two entries.
    std::vector<std::string> copies;

    // The copy action only notes the label. It captures this fixture by address, so the fixture
    // must outlive its use by the preview. The view is looked up after settle and dereferenced at
    // once, so the window must contain one by then.
    QuickLookWindowView& show(const ClipboardItem& item,
                              const std::optional<std::filesystem::path>& image = std::nullopt) {
        preview.showPreview(item, image, nullptr, [this](const ClipboardItem& shown) {
            copies.push_back(labelOf(shown));
        });
        settle();
        return *preview.window()->findChild<QuickLookWindowView*>();
    }
    // Sends the key to the QWindow and not to a widget, so that Qt routes it to whatever has the
    // focus, as with a typed key. That is how the same Space can close the preview or land in the
    // editor. A widget has no window handle before its native window is created, so an item must
    // have been shown first.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(preview.window()->windowHandle(), Qt::Key(key), modifiers);
        settle();
    }
};

} // namespace

// Qt Test runs each private slot as a test; a slot whose name ends in _data fills the table of
// rows for the slot it is named after.
class QuickLookKeyMapTest : public QObject {
    Q_OBJECT

private slots:
    void theKeyMap() {
        // QVERIFY2 returns from the slot on failure, so the first wrong row is reported by its
        // name and the later rows are not tried.
        for (const KeyRow& row : keyRows)
            QVERIFY2(quickLookKeyAction(row.key, row.modifiers, row.editing) == row.expected,
                     row.name);
    }

    void returnAndCtrlCCopyTheShownItem() {
        KeyFixture f;
        f.show(f.text("to copy"));
        f.press(Qt::Key_Return);
        f.press(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(f.copies, (std::vector<std::string>{"to copy", "to copy"}));
        QVERIFY(f.preview.isVisible());
    }

    // The item is marked missing only after it is shown, so the loss is noticed at the moment of
    // copying. Return then runs no copy action, hides the preview and takes the item out of the
    // history.
    void copyingAVanishedFileClosesAndDeletesInstead() {
        KeyFixture f;
        const ClipboardItem kept = f.text("kept");
        QuickLookWindowView& view = f.show(kept);
        f.services.missing.insert(kept.id);
        f.press(Qt::Key_Return);
        QVERIFY(f.copies.empty());
        QVERIFY(!f.preview.isVisible());
        const std::vector<ClipboardItem>& items = f.store.items.get();
        QVERIFY(std::none_of(items.begin(), items.end(),
                             [&](const ClipboardItem& item) { return item.id == kept.id; }));
        // The view is still usable after closing: the window is hidden, not destroyed, and no
        // longer holds the deleted item.
        QVERIFY(view.showsEmptyState());
    }

    void spaceClosesWhilePreviewingAndTypesWhileEditing() {
        KeyFixture f;
        QuickLookWindowView& view = f.show(f.text("abc"));
        f.press(Qt::Key_E, Qt::ControlModifier);
        QVERIFY(f.model.isEditing.get());
        // The editor eases in over the text it replaces.
        QVERIFY(view.content()->shownPage()->graphicsEffect());
        QTextEdit* editor = view.content()->editor();
        editor->setFocus();
        // The cursor goes to the end so that the typed keys follow "abc": Space and Return make it
        // "abc \n". Neither may close the preview or copy.
        editor->moveCursor(QTextCursor::End);
        f.press(Qt::Key_Space);
        f.press(Qt::Key_Return);
        QVERIFY(f.preview.isVisible());
        QCOMPARE(f.model.editText.get(), std::string("abc \n"));
        QVERIFY(f.copies.empty());
        f.press(Qt::Key_E, Qt::ControlModifier); // leaves, dropping the edit
        QVERIFY(!f.model.isEditing.get());
        QCOMPARE(f.store.items.get().front().text, std::optional<std::string>("abc"));
        f.press(Qt::Key_Space);
        QVERIFY(!f.preview.isVisible());
    }

    void altSpaceAndEscClose() {
        // Each key gets a fixture of its own, since the first one leaves its preview closed.
        for (const auto& [key, modifiers] : std::vector<std::pair<int, Qt::KeyboardModifiers>>{
                 {Qt::Key_Space, alt}, {Qt::Key_Escape, none}}) {
            KeyFixture f;
            f.show(f.text("x"));
            f.press(key, modifiers);
            QVERIFY(!f.preview.isVisible());
        }
    }

    void escCancelsAnEditAndCtrlReturnSavesIt() {
        KeyFixture f;
        QuickLookWindowView& view = f.show(f.text("first"));
        f.press(Qt::Key_E, Qt::ControlModifier);
        // Changes the buffer in the model, so that there is an edit for Esc to drop. Esc ends only
        // the edit here: the preview stays open and the store keeps "first".
        f.model.editText.set("changed");
        f.press(Qt::Key_Escape);
        QVERIFY(!f.model.isEditing.get());
        QVERIFY(f.preview.isVisible());
        QCOMPARE(f.store.items.get().front().text, std::optional<std::string>("first"));

        f.press(Qt::Key_E, Qt::ControlModifier);
        // This time the text goes in through the editor widget, so the save also proves that the
        // widget's content reaches the model and then the store, with emoji and right-to-left text
        // intact.
        view.content()->editor()->setPlainText("second ✍️ ثانية");
        f.press(Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!f.model.isEditing.get());
        QCOMPARE(f.store.items.get().front().text,
                 std::optional<std::string>("second ✍️ ثانية"));
        QCOMPARE(f.model.message().get(), std::optional(QuickLookViewModel::savedMessage));
    }

    // Opened straight for editing, there is no preview to fall back to, so a single Esc closes the
    // window instead of only ending the edit.
    void directEditModeEscClosesTheWholePreview() {
        KeyFixture f;
        f.preview.showForEditing(f.text("direct"), [](const std::string&) {});
        f.settle();
        auto* view = f.preview.window()->findChild<QuickLookWindowView*>();
        QCOMPARE(view->closeButton()->toolTip(),
                 QStringLiteral("Close without saving (Esc / Ctrl+W)"));
        f.press(Qt::Key_Escape);
        QVERIFY(!f.preview.isVisible());
    }

    void ctrlEOnAnImageAnnotatesAndNeverEdits() {
        KeyFixture f;
        ClipboardItem image = PreviewFixture::imageItem();
        image.text = "picture";
        f.show(image, f.pngFile("a.png", 64, 32));
        f.press(Qt::Key_E, Qt::ControlModifier);
        // The fixture notes the item's text and the width of the picture handed over, here 64 of
        // 64 by 32.
        QCOMPARE(f.annotated, (std::vector<std::string>{"picture 64"}));
        QVERIFY(!f.model.isEditing.get());

        // A picture that cannot be decoded has nothing to annotate, so the count stays at the one
        // entry from before.
        f.show(image, f.brokenImageFile("b.png"));
        f.press(Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(f.annotated.size(), std::size_t(1));
    }

    // The preview shows a reduced decode of a large picture; the editor gets every pixel, from
    // Ctrl+E and from the Annotate button alike, also when the picture is the original file.
    void annotatingALargePictureHandsTheEditorTheWholeImage_data() {
        QTest::addColumn<bool>("fromOriginalPath");
        QTest::addColumn<bool>("button");
        QTest::newRow("stored picture, Ctrl+E") << false << false;
        QTest::newRow("stored picture, Annotate button") << false << true;
        QTest::newRow("original file, Ctrl+E") << true << false;
    }
    void annotatingALargePictureHandsTheEditorTheWholeImage() {
        QFETCH(bool, fromOriginalPath);
        QFETCH(bool, button);
        KeyFixture f;
        const std::filesystem::path file = f.pngFile("wide.png", 3840, 2160);
        // The picture comes from one source at a time: either the item carries its original path
        // and no image file is passed, or the file is passed and the item has no path.
        ClipboardItem image = PreviewFixture::imageItem(
            fromOriginalPath ? std::optional(file.string()) : std::nullopt);
        image.text = "shot";
        QuickLookWindowView& view =
            f.show(image, fromOriginalPath ? std::nullopt : std::optional(file));
        // Makes sure the preview really holds the reduced picture; otherwise the width of 3840
        // noted below would not prove that the full one was read.
        QCOMPARE(f.model.loadedImage.get().width(), QuickLookViewModel::fittedImagePixels);
        if (button) {
            QVERIFY(view.annotateButton()->isVisible());
            view.annotateButton()->click();
        } else {
            f.press(Qt::Key_E, Qt::ControlModifier);
        }
        QCOMPARE(f.annotated, (std::vector<std::string>{"shot 3840"}));
    }

    void withoutAnItemTheKeysDoNothing() {
        KeyFixture f;
        f.show(f.text("x"));
        // Empties the model while the window stays open, so the keys still arrive but find no item
        // to copy or edit.
        f.model.loadItem(std::nullopt, std::nullopt, {});
        f.press(Qt::Key_Return);
        f.press(Qt::Key_C, Qt::ControlModifier);
        f.press(Qt::Key_E, Qt::ControlModifier);
        QVERIFY(f.copies.empty());
        QVERIFY(!f.model.isEditing.get());
        QVERIFY(f.preview.window()->findChild<QuickLookWindowView*>()->showsEmptyState());
    }

    void theTooltipsUseTheDesktopsKeyNames() {
        KeyFixture f;
        QuickLookWindowView& view = f.show(f.text("x"));
        QCOMPARE(view.copyButton()->toolTip(),
                 QStringLiteral("Copy to clipboard (Return / Ctrl+C)"));
        QCOMPARE(view.closeButton()->toolTip(),
                 QStringLiteral("Close Preview (Space / Esc / Ctrl+W)"));
        // Entering edit mode changes what closing means, so the tooltip of the same button has to
        // follow, and the copy button goes away.
        f.press(Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(view.closeButton()->toolTip(), QStringLiteral("Cancel editing (Esc)"));
        QVERIFY(!view.copyButton()->isVisible());
    }
};

TANDLE_QTEST_MAIN(QuickLookKeyMapTest);

#include "QuickLookKeyMapTest.moc"
