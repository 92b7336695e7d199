/*
 * Checks the dock edge's conversions and the rule that picks an edge from a pointer position. The
 * raw names are what gets stored in settings, so they are pinned literally and must convert back
 * to the same edge. The pointer rule is a pure function of a point and a visible frame, so it is
 * tested with plain numbers and no window.
 */
#include "tandle/shell/DockEdge.h"
#include "support/QtTestRegistry.h"
#include "tandle/look/SymbolIcons.h"

#include <QTest>

using namespace tandle;

// Lets the optional edge serve as a test data column, where an empty value means that no edge is
// chosen.
Q_DECLARE_METATYPE(std::optional<tandle::DockEdge>)

class DockEdgeTest : public QObject {
    Q_OBJECT

private slots:
    void rawValuesRoundTripAndNothingElseIsAnEdge() {
        QCOMPARE(rawValue(DockEdge::left), QStringLiteral("left"));
        QCOMPARE(rawValue(DockEdge::right), QStringLiteral("right"));
        QCOMPARE(rawValue(DockEdge::bottom), QStringLiteral("bottom"));
        for (DockEdge edge : allDockEdges)
            QCOMPARE(dockEdgeFromRawValue(rawValue(edge)), std::optional(edge));
        // Matching is exact, with no trimming and no case folding, so "Left" and " left" are
        // refused just like the empty string and non-Latin text.
        for (const char* other : {"", "Left", "top", " left", "ي", "⬅️"})
            QVERIFY2(!dockEdgeFromRawValue(QString::fromUtf8(other)), other);
    }

    void titlesAndSymbolsAreTheMenus() {
        QCOMPARE(title(DockEdge::left), QStringLiteral("Left Edge"));
        QCOMPARE(title(DockEdge::right), QStringLiteral("Right Edge"));
        QCOMPARE(title(DockEdge::bottom), QStringLiteral("Bottom Dock"));
        QCOMPARE(symbolName(DockEdge::bottom), QStringLiteral("rectangle.bottomhalf.filled"));
        // An edge added to the list also needs its symbol among the icons, or this fails.
        for (DockEdge edge : allDockEdges)
            QVERIFY2(SymbolIcons::has(symbolName(edge)), qPrintable(symbolName(edge)));
    }

    // A visible frame of 1000 x 800 whose bottom-left corner is at (100, 50), y up.
    void pointerNearAnEdgeChoosesIt_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<std::optional<DockEdge>>("edge");
        const std::optional<DockEdge> none;
        // The frame spans x 100 to 1100 and y 50 to 850, so the bands end at x = 280, x = 920 and
        // y = 230, and those borders themselves are outside.
        QTest::newRow("just inside the left band")
            << 279.9 << 450.0 << std::optional(DockEdge::left);
        QTest::newRow("exactly 180 from the left") << 280.0 << 450.0 << none;
        // A pointer beyond the frame, here 80 to the left of it, still counts as near that edge.
        QTest::newRow("left of the frame") << 20.0 << 450.0 << std::optional(DockEdge::left);
        QTest::newRow("just inside the right band")
            << 920.1 << 450.0 << std::optional(DockEdge::right);
        QTest::newRow("exactly 180 from the right") << 920.0 << 450.0 << none;
        QTest::newRow("just inside the bottom band")
            << 600.0 << 229.9 << std::optional(DockEdge::bottom);
        QTest::newRow("exactly 180 from the bottom") << 600.0 << 230.0 << none;
        QTest::newRow("top of the screen is no edge") << 600.0 << 849.0 << none;
        // The sides are decided before the bottom, not by distance: this point is 50 from the left
        // and only 10 from the bottom, yet left is chosen.
        QTest::newRow("bottom left corner: left wins")
            << 150.0 << 60.0 << std::optional(DockEdge::left);
        QTest::newRow("bottom right corner: right wins")
            << 1090.0 << 60.0 << std::optional(DockEdge::right);
        QTest::newRow("middle") << 600.0 << 450.0 << none;
    }
    void pointerNearAnEdgeChoosesIt() {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(std::optional<DockEdge>, edge);
        QCOMPARE(dockEdgeUnderPointer({x, y}, Rect::make(100, 50, 1000, 800)), edge);
    }
};

TANDLE_QTEST_MAIN(DockEdgeTest);
#include "DockEdgeTest.moc"
