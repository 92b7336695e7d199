/*
 * Drives the popover's text widgets with synthetic mouse events and checks what they report.
 * Events supplies the callbacks and logs them as strings in the order they arrive, while
 * DragRecorder takes the place of the platform's drag and decides its outcome. A test builds the
 * view from Events, installs the recorder's performer, gives the view a size and then sends the
 * press and the moves. The helper objects are declared before the view because the callbacks keep
 * pointers to them.
 */
#include "tandle/popover/TextViews.h"
#include "support/QtTestRegistry.h"
#include "tandle/popover/PopoverTextView.h"

#include <QMimeData>
#include <QTest>

using namespace tandle;

namespace {

// Records the drags a view starts instead of running the platform's drag.
struct DragRecorder {
    std::vector<QString> texts;
    // Returned as the outcome of the drag: a copy is reported by the view as accepted,
    // Qt::IgnoreAction as refused.
    Qt::DropAction answer = Qt::CopyAction;
    DragPerformer performer() {
        // The lambda holds a pointer to this recorder, which therefore must not move or die while
        // a view can still start a drag.
        return [this](QWidget*, DragPayload payload, QPoint) {
            texts.push_back(payload.mimeData->text());
            return answer;
        };
    }
};

// Builds view contents whose callbacks write to one shared log, so that a single comparison checks
// both which callbacks ran and in what order.
struct Events {
    std::vector<QString> log;
    ScrollableTextView::Contents contents(const QString& text,
                                          std::optional<QString> full = std::nullopt) {
        ScrollableTextView::Contents c;
        c.text = text;
        c.fullText = std::move(full);
        c.onClick = [this](Qt::KeyboardModifiers mods) {
            // Control is written before Shift whatever the order of the keys: both give "click
            // ctrl shift", none gives "click".
            log.push_back(QStringLiteral("click%1%2")
                              .arg(mods & Qt::ControlModifier ? " ctrl" : "")
                              .arg(mods & Qt::ShiftModifier ? " shift" : ""));
        };
        c.onDragBegan = [this] { log.push_back("began"); };
        c.onEnded = [this](bool accepted) { log.push_back(accepted ? "accepted" : "refused"); };
        return c;
    }
};

// Leaves the button down, so that a following moveTo counts as part of the same gesture.
void press(QWidget* view, QPoint at) {
    QTest::mousePress(view, Qt::LeftButton, {}, at);
}
// The event is built by hand so that it says the left button is held while no button has changed.
// sendEvent delivers it directly, so whatever the move sets off has run when this returns.
void moveTo(QWidget* view, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
}

} // namespace

class TextViewsTest : public QObject {
    Q_OBJECT

private slots:
    void clickReportsTheReleaseModifiersAndStartsNoDrag() {
        Events events;
        DragRecorder drags;
        ScrollableTextView view(events.contents("שלום עולם"));
        view.textView()->setDragPerformer(drags.performer());
        // The view is never shown, so it gets its size here for the event points to fall inside
        // it.
        view.resize(300, 60);
        QTest::mouseClick(view.textView(), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier,
                          QPoint(5, 5));
        QCOMPARE(events.log, std::vector<QString>{"click ctrl shift"});
        QVERIFY(drags.texts.empty());
    }

    // The threshold itself still counts as a click: from x 10 to x 13 is three points. The drag
    // test below goes to 14, one point further.
    void movingExactlyThreePointsIsStillAClick() {
        Events events;
        DragRecorder drags;
        ScrollableTextView view(events.contents("text"));
        view.textView()->setDragPerformer(drags.performer());
        view.resize(300, 60);
        press(view.textView(), QPoint(10, 10));
        moveTo(view.textView(), QPoint(13, 10));
        QTest::mouseRelease(view.textView(), Qt::LeftButton, {}, QPoint(13, 10));
        QCOMPARE(events.log, std::vector<QString>{"click"});
        QVERIFY(drags.texts.empty());
    }

    void dragBeyondThreePointsCarriesTheFullText_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("end");
        QTest::newRow("accepted") << int(Qt::CopyAction) << "accepted";
        QTest::newRow("refused") << int(Qt::IgnoreAction) << "refused";
    }
    void dragBeyondThreePointsCarriesTheFullText() {
        QFETCH(int, answer);
        QFETCH(QString, end);
        Events events;
        DragRecorder drags;
        drags.answer = Qt::DropAction(answer);
        ScrollableTextView view(events.contents("short 👋", QStringLiteral("short 👋 and the rest")));
        view.textView()->setDragPerformer(drags.performer());
        view.resize(300, 60);
        press(view.textView(), QPoint(10, 10));
        moveTo(view.textView(), QPoint(14, 10));
        // The payload must be the full text, although the view displays only the short one.
        QCOMPARE(drags.texts, std::vector<QString>{"short 👋 and the rest"});
        // The whole log is compared, so a drag reports its beginning and its end once each and no
        // click.
        QCOMPARE(events.log, (std::vector<QString>{"began", end}));
    }

    // The move of 20 points is far beyond the threshold, so only the missing text can hold the
    // drag back. Not even the began callback may run.
    void emptyTextStartsNoDrag() {
        Events events;
        DragRecorder drags;
        ScrollableTextView view(events.contents(""));
        view.textView()->setDragPerformer(drags.performer());
        view.resize(300, 60);
        press(view.textView(), QPoint(10, 10));
        moveTo(view.textView(), QPoint(30, 10));
        QVERIFY(drags.texts.empty());
        QVERIFY(events.log.empty());
    }

    // An update with equal text must leave the size hint as it was.
    void updatingWithTheSameTextKeepsItAndNewTextReplacesIt() {
        Events events;
        ScrollableTextView view(events.contents("one"));
        const QSize before = view.textView()->sizeHint();
        view.update(events.contents("one"));
        QCOMPARE(view.textView()->text(), QStringLiteral("one"));
        QCOMPARE(view.textView()->sizeHint(), before);
        view.update(events.contents("two\nlines"));
        QCOMPARE(view.textView()->text(), QStringLiteral("two\nlines"));
        // No full text was given, so the view falls back to the displayed text, and this has to
        // follow each update or a drag would carry the old one.
        QCOMPARE(view.textView()->fullText, std::optional<QString>("two\nlines"));
    }

    void keycapShowsTheLinuxChord() {
        KeycapBadge badge(QStringLiteral("⌘K"));
        QCOMPARE(badge.text(), QStringLiteral("Ctrl+K"));
        // The hint must be wider than the bare text, which leaves room around it for the badge.
        QVERIFY(badge.sizeHint().width() > badge.fontMetrics().horizontalAdvance(badge.text()));
    }
};

TANDLE_QTEST_MAIN(TextViewsTest);
#include "TextViewsTest.moc"
