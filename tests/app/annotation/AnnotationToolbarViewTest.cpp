/*
 * Checks the toolbar as a two-way view of an annotation document: the buttons show its tool,
 * colour, weight and history, and clicks write back to it. Each test builds a fixture with a fresh
 * document, clicks real buttons or changes the document directly, then reads both sides. Two kinds
 * of time meet here: the flash after undo or redo ends on the manual executor's clock, while the
 * glow that follows it is animated in real time. The first needs advance, the second a QTRY wait.
 */
#include "tandle/annotation/AnnotationToolbarView.h"
#include "AnnotationViewFixture.h"
#include "support/QtTestRegistry.h"

#include <QTest>

#include <cmath>

using namespace tandle;
using annotation_view_test::mark;

namespace {

// In the order the swatches appear, so an index below picks a colour by its place here: 0 is red,
// 3 is #007AFF.
const std::vector<std::string> palette{"#FF3B30", "#FF9500", "#34C759", "#007AFF",
                                       "#AF52DE", "#FFFFFF", "#000000"};

// The editor's palette over a fresh document, on screen.
struct ToolbarFixture {
    // The order matters: the executor is given the clock, the document both, and the toolbar the
    // document. Members are destroyed in reverse, so each goes before what it was given.
    FakeClock clock;
    ManualExecutor executor{&clock};
    AnnotationDocument document{clock, executor};
    AnnotationToolbarView toolbar;

    explicit ToolbarFixture(std::vector<std::string> colors = palette,
                            std::vector<double> weights = {2, 4, 6})
        : toolbar(document, std::move(colors), std::move(weights)) {
        toolbar.show();
    }
    void click(QAbstractButton* button) {
        // A failed QVERIFY returns from this helper, not from the calling test: the failure is
        // recorded and the click skipped, but the test goes on.
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The state of the whole row, so that comparing it also catches a second swatch lit by
    // mistake.
    std::vector<bool> litSwatches() const {
        std::vector<bool> lit;
        for (auto* s : toolbar.swatches())
            lit.push_back(s->isLit());
        return lit;
    }
    std::vector<bool> litDots() const {
        std::vector<bool> lit;
        for (auto* d : toolbar.weightDots())
            lit.push_back(d->isLit());
        return lit;
    }
    // Together with a check that one tool is lit, a count of 1 proves that no other is. It goes
    // through buttonTools because a tool outside that list can have no button, as pixelate shows.
    int litTools() const {
        int lit = 0;
        for (AnnotationTool tool : AnnotationToolbarView::buttonTools())
            lit += toolbar.toolButton(tool)->isLit();
        return lit;
    }
};

} // namespace

class AnnotationToolbarViewTest : public QObject {
    Q_OBJECT

private slots:
    void aNewDocumentShowsArrowRedAndTheMiddleWeightWithHistoryDimmed() {
        ToolbarFixture f;
        QVERIFY(f.toolbar.toolButton(AnnotationTool::arrow)->isLit());
        QCOMPARE(f.litTools(), 1);
        QCOMPARE(f.litSwatches(),
                 (std::vector<bool>{true, false, false, false, false, false, false}));
        QCOMPARE(f.litDots(), (std::vector<bool>{false, true, false}));
        QVERIFY(!f.toolbar.undoButton()->isEnabled());
        QVERIFY(!f.toolbar.redoButton()->isEnabled());
        QVERIFY(!f.toolbar.resetButton()->isEnabled());
        // The enlarged red swatch wears a ring where the plain orange one leaves the ground.
        const QImage red = f.toolbar.swatches()[0]->grab().toImage();
        // The centre of the swatch shows its colour; (1, 12), at the left edge, is reached by the
        // ring alone, and the corner (0, 0) gives the bare ground to compare with.
        QVERIFY(red.pixelColor(12, 12).red() > 200 && red.pixelColor(12, 12).green() < 100);
        QVERIFY(red.pixelColor(1, 12) != red.pixelColor(0, 0));
        const QImage orange = f.toolbar.swatches()[1]->grab().toImage();
        QCOMPARE(orange.pixelColor(1, 12), orange.pixelColor(0, 0));
    }

    void theToolButtonsInOrderWithTheirTooltips() {
        ToolbarFixture f;
        const QStringList expected{"Select (V)",       "Arrow (A)",       "Rectangle (R)",
                                   "Oval (O)",         "Blur Redact (B)", "Step Counter (S)",
                                   "Text Callout (T)", "Pen (D)",         "Highlighter (H)",
                                   "Crop (C)"};
        QStringList tips;
        for (AnnotationTool tool : AnnotationToolbarView::buttonTools())
            tips << f.toolbar.toolButton(tool)->toolTip();
        QCOMPARE(tips, expected);
        // Pixelate is a tool of the document without a button, and asking for one gives null, so
        // callers must check.
        QVERIFY(!f.toolbar.toolButton(AnnotationTool::pixelate));
        QCOMPARE(f.toolbar.swatches()[0]->toolTip(), QStringLiteral("Color #FF3B30"));
        QCOMPARE(f.toolbar.weightDots()[1]->toolTip(), QStringLiteral("Stroke 4pt"));
        QCOMPARE(f.toolbar.undoButton()->toolTip(), QStringLiteral("Undo (Ctrl+Z)"));
        QCOMPARE(f.toolbar.redoButton()->toolTip(), QStringLiteral("Redo (Ctrl+Shift+Z)"));
        QCOMPARE(f.toolbar.resetButton()->toolTip(), QStringLiteral("Reset Canvas"));
    }

    void clickingSetsTheActiveToolColourAndWeightOnly() {
        ToolbarFixture f;
        // The added mark becomes the selection, which makes it the one that a click on a swatch or
        // dot could wrongly recolour or widen.
        f.document.addElement(mark(AnnotationTool::rectangle, {10, 10}, {50, 50}, "#FF3B30", 4));
        f.click(f.toolbar.toolButton(AnnotationTool::blur));
        QCOMPARE(f.document.activeTool(), AnnotationTool::blur);
        QVERIFY(f.toolbar.toolButton(AnnotationTool::blur)->isLit());
        QCOMPARE(f.litTools(), 1);
        // A second click on the lit tool must leave it active; the buttons do not toggle off.
        f.click(f.toolbar.toolButton(AnnotationTool::blur));
        QCOMPARE(f.document.activeTool(), AnnotationTool::blur);
        f.click(f.toolbar.swatches()[3]);
        QCOMPARE(f.document.activeColorHex(), std::string("#007AFF"));
        f.click(f.toolbar.weightDots()[2]);
        QCOMPARE(f.document.activeStrokeWidth(), 6.0);
        QCOMPARE(f.litDots(), (std::vector<bool>{false, false, true}));
        // The selected mark keeps its own colour and width.
        QCOMPARE(f.document.elements().front().colorHex, std::string("#FF3B30"));
        QCOMPARE(f.document.elements().front().strokeWidth, 4.0);
    }

    void undoFlashesAndEnablesRedoThenTheFlashGoesOut() {
        ToolbarFixture f;
        f.document.addElement(mark(AnnotationTool::arrow, {0, 0}, {40, 40}));
        QVERIFY(f.toolbar.undoButton()->isEnabled());
        QVERIFY(f.toolbar.resetButton()->isEnabled());
        f.click(f.toolbar.undoButton());
        QVERIFY(f.document.elements().empty());
        QVERIFY(!f.toolbar.undoButton()->isEnabled());
        QVERIFY(f.toolbar.redoButton()->isEnabled());
        QVERIFY(f.toolbar.undoButton()->isLit());
        // The pulse springs in: the accent behind the symbol comes up over a few frames.
        QVERIFY(f.toolbar.undoButton()->glow() < 0.5);
        // This wait lets real time pass but not the manual clock, so the flash cannot run out
        // however long the animation takes.
        QTRY_VERIFY(f.toolbar.undoButton()->glow() > 0.95);
        const QImage lit = f.toolbar.undoButton()->grab().toImage();
        f.executor.advance(AnnotationDocument::flashSeconds);
        QVERIFY(!f.toolbar.undoButton()->isLit());
        // The absolute value also rejects a swing below zero, so the glow has to be at rest and
        // not just passing through.
        QTRY_VERIFY(std::abs(f.toolbar.undoButton()->glow()) < 0.001);
        const QImage out = f.toolbar.undoButton()->grab().toImage();
        QVERIFY(lit.pixelColor(2, 2) != out.pixelColor(2, 2));
        // With the glow gone, (2, 2) shows the same ground as the outermost corner; while lit it
        // had the accent.
        QCOMPARE(out.pixelColor(2, 2), out.pixelColor(0, 0));
        f.click(f.toolbar.redoButton());
        QCOMPARE(f.document.elements().size(), std::size_t(1));
        QVERIFY(f.toolbar.redoButton()->isLit());
    }

    void aCropBoxAloneEnablesResetWhichUndoBringsBack() {
        ToolbarFixture f;
        f.document.setCropRect(Rect::make(10, 10, 100, 80));
        QVERIFY(f.toolbar.resetButton()->isEnabled());
        f.click(f.toolbar.resetButton());
        // Reset clears the crop box as an undoable step, so one undo restores it with its exact
        // geometry and makes Reset available again.
        QVERIFY(!f.document.cropRect());
        QVERIFY(!f.toolbar.resetButton()->isEnabled());
        f.click(f.toolbar.undoButton());
        QCOMPARE(f.document.cropRect(), std::optional(Rect::make(10, 10, 100, 80)));
        QVERIFY(f.toolbar.resetButton()->isEnabled());
    }

    void aPaletteWithoutTheExactTextShowsNoSwatchSelected() {
        // #ff3b30 is the document's colour in other letter case. Swatches match by text, not by
        // colour value, so none lights up.
        ToolbarFixture f({"#ff3b30", "#FF9500"}, {2.5, 4});
        QCOMPARE(f.litSwatches(), (std::vector<bool>{false, false}));
        QCOMPARE(f.toolbar.weightDots()[0]->toolTip(), QStringLiteral("Stroke 2pt"));
        // A dot twice the weight across: 5 points for 2.5.
        f.click(f.toolbar.weightDots()[0]);
        const QImage dot = f.toolbar.weightDots()[0]->grab().toImage();
        // A dot 5 across reaches 2.5 from its centre: (12, 12) is on it, (12, 15) is past its edge
        // and shows the same ground as (12, 20).
        QVERIFY(dot.pixelColor(12, 12) != dot.pixelColor(12, 15));
        QCOMPARE(dot.pixelColor(12, 15), dot.pixelColor(12, 20));
    }

    void strokeTooltipsCutTheFraction_data() {
        QTest::addColumn<double>("weight");
        QTest::addColumn<QString>("tooltip");
        // Weights are written as doubles because a row value must have the exact type of its
        // column; a plain 4 would be an int and stop the run.
        QTest::newRow("whole") << 4.0 << "Stroke 4pt";
        QTest::newRow("half") << 2.5 << "Stroke 2pt";
        // Tells cutting from rounding, which would give 3 here.
        QTest::newRow("almost three") << 2.999 << "Stroke 2pt";
        QTest::newRow("below one") << 0.5 << "Stroke 0pt";
    }
    // Runs once for each row of the function with the same name plus _data; the fetched names must
    // match the column names there.
    void strokeTooltipsCutTheFraction() {
        QFETCH(double, weight);
        QFETCH(QString, tooltip);
        QCOMPARE(AnnotationToolbarView::strokeTooltip(weight), tooltip);
    }
};

TANDLE_QTEST_MAIN(AnnotationToolbarViewTest);
#include "AnnotationToolbarViewTest.moc"
