/*
 * Drives the text-editing bar of the preview window from a menu entry through to the stored item.
 * A fixture shows a stored text and switches to editing; choose() then triggers an entry by its
 * title, and the tests read the edit buffer, the message, the Reset pill and the store. The buffer
 * and the store are checked separately because a transform touches the first and saving the
 * second. Message lifetimes run on the fixture's executor, which the tests advance by hand, while
 * fades run in real time and are waited for.
 */
#include "app/preview/PreviewFixture.h"
#include "support/QtTestRegistry.h"
#include "tandle/look/CapsulePill.h"
#include "tandle/presentation/EditableText.h"
#include "tandle/preview/QuickLookContentView.h"
#include "tandle/preview/QuickLookWindowView.h"
#include "tandle/preview/TransformBar.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

using namespace tandle;
using tandle::test::PreviewFixture;

namespace {

// The preview in edit mode on a stored text.
struct BarFixture : PreviewFixture {
    // Borrowed from the preview window's children, and null until edit() has run.
    QuickLookWindowView* view = nullptr;

    // Opens the text in the window, turns editing on and lets the window settle before handing out
    // the bar. The order matters: the view is looked up in the shown window, and the bar is
    // dereferenced without a check, so editing must really have started.
    TransformBar& edit(const std::string& body) {
        preview.showPreview(text(body), std::nullopt, nullptr, {});
        view = preview.window()->findChild<QuickLookWindowView*>();
        view->toggleEditing();
        settle();
        return *view->content()->transformBar();
    }
};

// Chooses an entry of one of the bar's menus, or presses one of its pills, by its title.
bool choose(TransformBar& bar, const QString& title) {
    // Menu entries are triggered without opening the menu, so they can be chosen even on a bar
    // that was never shown. True means that a title matched, not that the text changed.
    for (QMenu* menu : bar.findChildren<QMenu*>())
        for (QAction* action : menu->actions())
            if (action->text() == title) {
                action->trigger();
                return true;
            }
    // Pills are clicked with the mouse and must be visible, so choosing "Reset" fails while
    // nothing has been changed.
    for (CapsulePill* pill : bar.findChildren<CapsulePill*>())
        if (pill->text() == title && pill->isVisible()) {
            QTest::mouseClick(pill, Qt::LeftButton);
            return true;
        }
    return false;
}

// An empty message stands for no message at all. An expected text equal to the input marks a
// transform that left the buffer alone.
struct TransformRow {
    const char* entry;
    std::string text;
    std::string expected;
    QString message;
};

// Unchanged text comes in two kinds. Broken JSON keeps the text and reports invalid syntax, while
// upper-casing "ALREADY UP" or decoding "100%" keeps it silently. The message also need not repeat
// the menu title: "Trim Whitespace" reports "Clean Plain Text". Both JSON entries sort the keys,
// so b, a comes out as a, b.
const std::vector<TransformRow> transformRows{
    {"UPPERCASE", "straße café", "STRASSE CAFÉ", "Applied UPPERCASE"},
    {"UPPERCASE", "ALREADY UP", "ALREADY UP", ""},
    {"lowercase", "ΑΘΗΝΑ Hello", "αθηνα hello", "Applied lowercase"},
    {"Title Case", "hello wORLD", "Hello World", "Applied Title Case"},
    {"camelCase", "make it camel", "makeItCamel", "Applied camelCase"},
    {"kebab-case", "Make It Kebab", "make-it-kebab", "Applied kebab-case"},
    {"Prettify / Format JSON", R"({"b":1,"a":[2]})", "{\n  \"a\" : [\n    2\n  ],\n  \"b\" : 1\n}",
     "Applied Format JSON"},
    {"Prettify / Format JSON", "not json", "not json", "Invalid syntax for Format JSON"},
    {"Minify JSON", R"({"b": 1, "a": 2})", R"({"a":2,"b":1})", "Applied Minify JSON"},
    {"Minify JSON", "{oops", "{oops", "Invalid syntax for Minify JSON"},
    {"URL Encode", "a b/c", "a%20b%2Fc", "Applied URL Encode"},
    {"URL Decode", "a%20b%2Fc", "a b/c", "Applied URL Decode"},
    {"URL Decode", "100%", "100%", ""},
    {"Trim Whitespace", "\n\n  first  \n\nsecond   ", "first\n\nsecond",
     "Applied Clean Plain Text"},
};

} // namespace

class PreviewTransformBarTest : public QObject {
    Q_OBJECT

private slots:
    // Each entry rewrites only the buffer: the stored item changes when the edit is saved.
    void eachEntryRewritesTheBufferOfAStoredText() {
        // A new fixture for each row keeps the previous row's message, buffer and saved item out
        // of this one, so front() is the row's own text.
        for (const TransformRow& row : transformRows) {
            BarFixture f;
            TransformBar& bar = f.edit(row.text);
            const QString name = QString(row.entry) + " on " + QString::fromStdString(row.text);
            QVERIFY2(choose(bar, row.entry), qPrintable(name));
            QVERIFY2(f.model.editText.get() == row.expected,
                     qPrintable(name + " gave " + QString::fromStdString(f.model.editText.get())));
            QVERIFY2(f.model.message().get().value_or(QString()) == row.message, qPrintable(name));
            QVERIFY2(f.store.items.get().front().text == std::optional(row.text), qPrintable(name));
            // Reset follows the text, not the click: after an entry that changed nothing there is
            // nothing to go back to.
            QCOMPARE(bar.isResetVisible(), row.expected != row.text);
            if (row.expected == row.text)
                continue;
            f.model.saveEdits();
            QVERIFY2(f.store.items.get().front().text == std::optional(row.expected),
                     qPrintable(name));
        }
    }

    void resetAppearsAfterAChangeAndBringsBackTheStart() {
        BarFixture f;
        TransformBar& bar = f.edit("Mixed Case");
        QVERIFY(!bar.isResetVisible());
        QVERIFY(choose(bar, "lowercase"));
        QVERIFY(bar.isResetVisible());
        QVERIFY(f.view->unsavedMark()->isVisible());
        QVERIFY(choose(bar, "Reset"));
        QCOMPARE(f.model.editText.get(), std::string("Mixed Case"));
        QCOMPARE(f.model.message().get(), std::optional(resetMessage));
        QVERIFY(!bar.isResetVisible());
        QVERIFY(!f.view->unsavedMark()->isVisible());
        // Typed back by hand, the pill goes too.
        f.model.editText.set("Mixed Case!");
        // The pill is decided by comparing the buffer with the starting text, so typing shows and
        // hides it without any entry being chosen.
        QVERIFY(bar.isResetVisible());
        f.model.editText.set("Mixed Case");
        QVERIFY(!bar.isResetVisible());
    }

    void theMessageClearsAfterTwoSeconds() {
        BarFixture f;
        TransformBar& bar = f.edit("abc");
        QVERIFY(choose(bar, "UPPERCASE"));
        QVERIFY(f.view->messagePill()->isVisible());
        QCOMPARE(f.view->messagePill()->text(), QStringLiteral("Applied UPPERCASE"));
        // It fades and grows in from nothing, then out again once the message is gone.
        QVERIFY(f.view->messagePill()->reveal() < 1.0);
        QTRY_COMPARE(f.view->messagePill()->reveal(), 1.0);
        // Together with the step below this makes exactly 2.0 seconds on the executor's clock; at
        // 1.9 the message has to be there still.
        f.executor.advance(1.9);
        QVERIFY(f.view->messagePill()->isVisible());
        f.executor.advance(0.1);
        // The message is over, but the pill stays visible until its fade has run, which takes real
        // time. Hence a plain check here and polling ones after it.
        QVERIFY(f.view->messagePill()->isVisible());
        QTRY_VERIFY(f.view->messagePill()->reveal() < 1.0);
        QTRY_VERIFY(!f.view->messagePill()->isVisible());
    }

    // The refusal of a text too long to edit is read whole: every word in the card, clear of the
    // header's controls, and for longer than a few words' two seconds.
    void aLongMessageIsReadWholeClearOfTheControls_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("the card's usual width") << 560;
        QTest::newRow("its narrowest") << 400;
    }
    void aLongMessageIsReadWholeClearOfTheControls() {
        QFETCH(int, width);
        BarFixture f;
        f.preview.showPreview(f.text("A long export, shown by its beginning."), std::nullopt,
                              nullptr, {});
        auto* view = f.preview.window()->findChild<QuickLookWindowView*>();
        QVERIFY(view);
        f.preview.window()->resize(width, 320);
        f.settle();
        const QString refusal = tooLongToEditMessage(52'428'800);
        f.preview.viewModel().showToast(refusal);
        f.settle();
        CapsulePill* pill = view->messagePill();
        QTRY_VERIFY(pill->isVisible());
        QCOMPARE(pill->text(), refusal);
        // As large as its text asks: nothing cut.
        QVERIFY2(pill->width() >= pill->sizeHint().width() &&
                     pill->height() >= pill->sizeHint().height(),
                 qPrintable(QStringLiteral("%1x%2 for %3x%4")
                                .arg(pill->width())
                                .arg(pill->height())
                                .arg(pill->sizeHint().width())
                                .arg(pill->sizeHint().height())));
        // geometry() is relative to the pill's parent, and the checks below read it in the view's
        // coordinates, so they hold as long as both share an origin.
        const QRect shown = pill->geometry();
        QVERIFY(view->rect().contains(shown));
        for (QWidget* control : std::initializer_list<QWidget*>{
                 view->previewSegment(), view->editSegment(), view->copyButton(),
                 view->closeButton(), view->titleLabel()}) {
            // Controls may sit in nested containers, so their corner is mapped into the view
            // before comparing. Hidden ones cannot be covered and are passed over.
            const QRect at(control->mapTo(view, QPoint(0, 0)), control->size());
            QVERIFY2(!control->isVisible() || !at.intersects(shown),
                     qPrintable(control->objectName() + " " + control->metaObject()->className()));
        }
        // Still there when a few words would be gone, then gone in its own time.
        f.executor.advance(InWindowMessage::displaySeconds + 1.0);
        QCOMPARE(f.preview.viewModel().message().get(), std::optional(refusal));
        // This step alone is as long as the message's whole time, so after both steps the clock is
        // well past its end.
        f.executor.advance(InWindowMessage::displaySecondsFor(refusal));
        QCOMPARE(f.preview.viewModel().message().get(), std::nullopt);
    }

    void closingWithoutSavingKeepsTheStoredText() {
        BarFixture f;
        TransformBar& bar = f.edit("keep me");
        QVERIFY(choose(bar, "UPPERCASE"));
        // Closing drops the buffer; no saveEdits() has run, so the upper-cased text must not reach
        // the store.
        f.preview.closePreview();
        QCOMPARE(f.store.items.get().front().text, std::optional<std::string>("keep me"));
    }

    // Editing the stored beginning of a cut text whose whole text cannot be read would write the
    // beginning over it: the window refuses, says why, and shows no bar.
    void aCutTextThatCannotBeReadWholeIsNotEdited() {
        PreviewFixture f;
        const ClipboardItem stored = f.text(std::string(700, 'x'));
        // The reopened store has to load its item before the deletion below: it then still lists
        // the beginning of a text whose whole is gone.
        const auto reopened = f.reopenStore();
        const ClipboardItem cut = reopened->items.get().front();
        f.store.deleteItem(stored);
        f.executor.drain();
        QuickLookViewModel model(*reopened, f.executor);
        QuickLookWindowView view(model, f.viewServices());
        model.loadItem(cut, std::nullopt, {});
        view.toggleEditOrAnnotate();
        QVERIFY(!model.isEditing.get());
        QVERIFY(view.content()->shownContent() != QuickLookPieces::Content::edit);
        QCOMPARE(view.messagePill()->text(), fullTextUnavailableMessage);
        // The segment is a second way into editing and has to meet the same refusal.
        view.editSegment()->click();
        QVERIFY(!model.isEditing.get());
    }

    void thePlainBarOffersTheSameEntries() {
        // Neither bar is shown, which is enough here: titles are read from the menus, and choose()
        // triggers menu entries regardless of visibility.
        TransformBar plain(TransformBar::Style::plain);
        TransformBar pill(TransformBar::Style::pill);
        std::vector<EditTransform> chosen;
        plain.onTransform = [&](EditTransform t) { chosen.push_back(t); };
        QStringList plainTitles, pillTitles;
        for (QMenu* menu : plain.findChildren<QMenu*>())
            for (QAction* action : menu->actions())
                plainTitles << action->text();
        for (QMenu* menu : pill.findChildren<QMenu*>())
            for (QAction* action : menu->actions())
                pillTitles << action->text();
        QCOMPARE(plainTitles, pillTitles);
        QCOMPARE(plainTitles.count(QString()), 1); // the divider after "Title Case"
        QVERIFY(choose(plain, "URL Encode"));
        QCOMPARE(chosen, std::vector<EditTransform>{EditTransform::urlEncode});
    }
};

TANDLE_QTEST_MAIN(PreviewTransformBarTest);

#include "PreviewTransformBarTest.moc"
