#include "tandle/presentation/SidewaysScroll.h"
#include "support/QtTestRegistry.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

using namespace tandle;

namespace {

// A chip painted in one flat colour, so a picture of the row tells how much of it shows.
class FlatChip final : public QPushButton {
public:
    FlatChip(const QString& name, QWidget* parent) : QPushButton(name, parent) {
        setFixedSize(90, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::black); }
};

// A row of `count` chips in a place 200 pixels wide.
struct RowOfChips {
    QWidget window;
    SidewaysScroll* row;
    std::vector<QPushButton*> chips;

    explicit RowOfChips(int count) {
        auto* content = new QWidget;
        auto* line = new QHBoxLayout(content);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        for (int i = 0; i < count; ++i) {
            chips.push_back(new FlatChip(QStringLiteral("Chip %1").arg(i), content));
            line->addWidget(chips.back());
        }
        line->addStretch(1);
        row = new SidewaysScroll(content, &window);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(row);
        window.setFixedWidth(200);
        window.show();
    }
    bool shown() { return QTest::qWaitForWindowExposed(&window); }
    void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    bool whole(QWidget* chip) const {
        const QRect at(chip->mapTo(row->viewport(), QPoint()), chip->size());
        return QRect(QPoint(), row->viewport()->size()).contains(at);
    }
    // The plain wheel turned `steps` notches over the row; whether the row took it.
    static bool wheel(QWidget* viewport, int steps, Qt::ScrollPhase phase = Qt::NoScrollPhase) {
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120 * steps),
                          Qt::NoButton, Qt::NoModifier, phase, false);
        QApplication::sendEvent(viewport, &event);
        return event.isAccepted();
    }
    // How much of a black chip shows at `x` (255: all of it), whatever the picture is drawn on.
    int darkness(int x) {
        const QImage picture = row->grab().toImage();
        const QColor at = picture.pixelColor(x, picture.height() / 2);
        const QColor under = QApplication::palette().color(QPalette::Window);
        const double shown = at.alphaF() * (1.0 - qGray(at.rgb()) / 255.0) +
                             (1.0 - at.alphaF()) * (1.0 - qGray(under.rgb()) / 255.0);
        return int(std::lround(255 * shown));
    }
};

} // namespace

// The row of chips that scrolls sideways, as every presentation's filter rows and the colour
// chips use it.
class SidewaysScrollTest : public QObject {
    Q_OBJECT

private slots:
    // A touchpad's scroll opens with a step that moves nothing: the row takes it, so the rest
    // of that scroll comes to the row rather than to the list around it.
    void theRowTakesTheStartOfATouchpadScroll() {
        RowOfChips r(6);
        QVERIFY(r.shown());
        QVERIFY(RowOfChips::wheel(r.row->viewport(), 0, Qt::ScrollBegin));
        QVERIFY(RowOfChips::wheel(r.row->viewport(), 1, Qt::ScrollUpdate));
        QVERIFY(r.row->horizontalScrollBar()->value() > 0);
        RowOfChips fits(1);
        QVERIFY(fits.shown());
        QVERIFY(!RowOfChips::wheel(fits.row->viewport(), 0, Qt::ScrollBegin));
    }

    // A click on a chip that takes no keyboard of its own leaves the keyboard where it was (a
    // search field beside the row): the row is scrolled by the pointer only.
    void aClickOnAChipLeavesTheKeyboardWhereItWas() {
        RowOfChips r(6);
        auto* field = new QLineEdit(&r.window);
        r.window.layout()->addWidget(field);
        field->show();
        r.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&r.window));
        field->setFocus();
        QCOMPARE(QApplication::focusWidget(), field);
        QPushButton* chip = r.chips[1];
        chip->setFocusPolicy(Qt::TabFocus); // as a tool button's
        int clicks = 0;
        QObject::connect(chip, &QPushButton::clicked, [&clicks] { ++clicks; });
        const QPoint at = chip->mapTo(&r.window, chip->rect().center());
        QTest::mouseClick(r.window.windowHandle(), Qt::LeftButton, {}, at);
        QCOMPARE(clicks, 1);
        QCOMPARE(QApplication::focusWidget(), field);
    }

    // A chip past the edge, or one not laid out yet when it is chosen, comes whole into view and
    // stays there while the row is laid out again; the user's own wheel then takes over.
    void aKeptChipComesWholeIntoViewOnceLaidOut() {
        RowOfChips r(3);
        QVERIFY(r.shown());
        auto* content = r.row->widget();
        auto* late = new FlatChip(QStringLiteral("Receipts"), content);
        static_cast<QHBoxLayout*>(content->layout())->insertWidget(3, late);
        r.row->keepInView(late); // before the row has laid the new chip out
        // Once in its place, past the third chip and the row's edge.
        QTRY_VERIFY(late->x() > r.chips[2]->x() && r.whole(late));
        QVERIFY(late->x() + late->width() > r.row->viewport()->width());
        QCOMPARE(r.row->keptInView(), late);
        RowOfChips::wheel(r.row->viewport(), -1);
        QVERIFY(!r.whole(late));
        QCOMPARE(r.row->keptInView(), nullptr);
        r.chips[0]->setFixedWidth(100); // laid out anew: the row stays where the user put it
        r.settle();
        QVERIFY(!r.whole(late));
    }

    // Where more of the row lies past an edge, the row fades out towards it; a row that fits
    // shows whole and unfaded.
    void theRowFadesTowardsAnEdgeWithMoreBeyond() {
        RowOfChips r(6);
        QVERIFY(r.shown());
        r.settle();
        QVERIFY(!r.row->hasMoreBefore());
        QVERIFY(r.row->hasMoreAfter());
        const int width = r.row->viewport()->width();
        QVERIFY(r.darkness(width - 2) < r.darkness(width - SidewaysScroll::fadeWidth - 4) / 2);
        QVERIFY(r.darkness(40) >= 250); // away from the edges the row is drawn as it is
        QVERIFY(r.darkness(2) >= 250);  // nothing before: the left edge is solid

        RowOfChips::wheel(r.row->viewport(), 20);
        r.settle();
        QVERIFY(r.row->hasMoreBefore());
        QVERIFY(!r.row->hasMoreAfter());
        QVERIFY(r.darkness(1) < r.darkness(SidewaysScroll::fadeWidth + 4) / 2);

        RowOfChips fits(1);
        QVERIFY(fits.shown());
        fits.settle();
        QVERIFY(!fits.row->hasMoreBefore() && !fits.row->hasMoreAfter());
        QVERIFY(fits.darkness(88) >= 250);
    }
};

TANDLE_QTEST_MAIN(SidewaysScrollTest);
#include "SidewaysScrollTest.moc"
