/*
 * Checks that the preview's text and its editor keep the same extra distance between lines,
 * however the text got there. One test measures line positions against a plain QTextEdit, one
 * reads the block formats after typing and inserting, and one compares the read-only view with the
 * edit mode of the same preview. Positions are read only after a layout, which comes from showing
 * the widget or from setting a width on the document.
 */
#include "tandle/preview/SpacedTextEdit.h"
#include "app/preview/PreviewFixture.h"
#include "support/QtTestRegistry.h"
#include "tandle/presentation/LazyTextView.h"
#include "tandle/preview/QuickLookContentView.h"
#include "tandle/preview/QuickLookTextView.h"
#include "tandle/preview/QuickLookWindowView.h"
#include "tandle/preview/TextEditorModalView.h"

#include <QAbstractTextDocumentLayout>
#include <QTest>
#include <QTextBlock>

#include <memory>

using namespace tandle;
using tandle::test::PreviewFixture;

namespace {

// Where the third line starts, below the document's top.
qreal thirdLineTop(QTextEdit& edit) {
    // Blocks count from 0, so number 2 is the third line, as long as no line wraps. Two gaps lie
    // above it.
    QTextDocument& doc = *edit.document();
    return doc.documentLayout()->blockBoundingRect(doc.findBlockByNumber(2)).top();
}

// Type and value must both match: LineDistanceHeight adds the number to the line's natural height,
// while under FixedHeight the same number would be the whole height.
bool spaced(const QTextBlock& block) {
    const QTextBlockFormat format = block.blockFormat();
    return format.lineHeightType() == QTextBlockFormat::LineDistanceHeight &&
           format.lineHeight() == SpacedTextEdit::lineSpacing;
}

} // namespace

// The preview's text and its editors keep 3 points between lines.
class SpacedTextEditTest : public QObject {
    Q_OBJECT

private slots:
    void linesStandThreePointsFurtherApart() {
        SpacedTextEdit spacedEdit;
        QTextEdit plain;
        // The cast gives both entries the type QTextEdit*; with two different pointer types the
        // list's type could not be deduced.
        for (QTextEdit* edit : {static_cast<QTextEdit*>(&spacedEdit), &plain}) {
            edit->resize(300, 200);
            edit->document()->setDocumentMargin(0);
        }
        // Hebrew and emoji may come from fallback fonts of other heights. The plain edit holds the
        // same text, so such differences cancel out.
        spacedEdit.setText(QStringLiteral("one\nשתיים\nthree 🌱"));
        plain.setPlainText(QStringLiteral("one\nשתיים\nthree 🌱"));
        QCOMPARE(spacedEdit.toPlainText(), plain.toPlainText());
        // Laid out once on screen.
        spacedEdit.show();
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&spacedEdit));
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        QVERIFY(thirdLineTop(plain) > 0);
        // With 3 points a gap, the third line stands 6 lower than in the plain edit.
        QCOMPARE(thirdLineTop(spacedEdit), thirdLineTop(plain) + 2 * SpacedTextEdit::lineSpacing);
    }

    void typedAndPastedLinesKeepTheSpacingAndTheTextStartsTheUndoHistory() {
        SpacedTextEdit edit;
        edit.setText(QStringLiteral("first"));
        // Setting the text must not be an undo step, or the first undo after opening would empty
        // the editor.
        QVERIFY(!edit.document()->isUndoAvailable());
        edit.moveCursor(QTextCursor::End);
        QTest::keyClick(&edit, Qt::Key_Return);
        QTest::keyClicks(&edit, QStringLiteral("second"));
        // Return splits a block, while inserted text brings its own line breaks; both ways must
        // pass the format on. One starting line, one from Return and two inserted make 4 blocks.
        edit.insertPlainText(QStringLiteral("\nthird\nfourth"));
        QCOMPARE(edit.document()->blockCount(), 4);
        for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next())
            QVERIFY2(spaced(block), qPrintable(block.text()));
    }

    // The shipped preview: its read-only text and its edit mode, their lines as far apart.
    void thePreviewsTextAndEditorAreSpaced() {
        PreviewFixture f;
        QuickLookWindowView view(f.model, f.viewServices());
        f.model.loadItem(f.text("line one\nline two"), std::nullopt, {});
        f.executor.drain();
        const LazyTextView& shown = view.content()->textView()->lines();
        QCOMPARE(shown.text(), QStringLiteral("line one\nline two"));
        f.model.beginEditing({}, false);
        f.executor.drain();
        QTextDocument& edited = *view.content()->editor()->document();
        QCOMPARE(edited.toPlainText(), QStringLiteral("line one\nline two"));
        QVERIFY(spaced(edited.lastBlock()));
        // The editor's lines laid out at a width of their own, as a shown editor lays them out.
        const std::unique_ptr<QTextDocument> laidOut(edited.clone());
        // Works on the clone, so the editor's own document keeps its width. Both lines are short
        // enough not to wrap at 400, which makes the distance between the two block tops exactly
        // one line pitch.
        laidOut->setTextWidth(400);
        QAbstractTextDocumentLayout& layout = *laidOut->documentLayout();
        const qreal editedPitch = layout.blockBoundingRect(laidOut->lastBlock()).top() -
                                  layout.blockBoundingRect(laidOut->firstBlock()).top();
        // Pitch and font must be equal, so that lines keep their distance when the preview
        // switches to editing.
        QCOMPARE(shown.linePitch(), editedPitch);
        QCOMPARE(shown.font(), edited.defaultFont());
    }
};

TANDLE_QTEST_MAIN(SpacedTextEditTest);
#include "SpacedTextEditTest.moc"
