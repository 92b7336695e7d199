/*
 * Checks how the drag sources for text, files and screenshots tell a click from a drag, and what
 * data and picture a drag carries. Made-up mouse events go to a view whose drag performer is
 * replaced by a recorder, so no real drag runs and the callbacks can be compared as one ordered
 * list. Other tests call makeDrag() directly and look into the payload, which is empty when there
 * is nothing to drag. The rest cover a text delivered while it is still being read, and the
 * drawing of the text card.
 */
#include "support/QtTestRegistry.h"
#include "tandle/system/FileDragSource.h"
#include "tandle/system/ScreenshotDragSource.h"
#include "tandle/system/TextDragSource.h"
#include "tandle/system/ThumbnailCache.h"

#include "tests/app/caches/TestFiles.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

#include <future>

using namespace tandle;
using test::pathOf;

namespace {

// Delivers the event directly, so its effects are there when the call returns. The button is the
// one that changed and the buttons are those held afterwards: a press has left in both, a move has
// no changed button but left held, and a release has left changed and nothing held.
void send(QWidget* view, QEvent::Type type, QPointF pos, Qt::MouseButton button,
          Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {}) {
    QMouseEvent event(type, pos, pos, view->mapToGlobal(pos), button, buttons, modifiers);
    QApplication::sendEvent(view, &event);
}

// A view whose drags are recorded instead of run, with every callback noted in order.
struct Recorder {
    QStringList events;
    QList<Qt::KeyboardModifiers> clicks;
    std::optional<DragPayload> payload;
    QPoint hotSpot;
    Qt::DropAction result = Qt::CopyAction;
    bool deleteViewMidDrag = false;

    // The callbacks point back at this recorder, so no event may be sent to the view once the
    // recorder is gone.
    void attach(DragSourceView& view) {
        view.onClick = [this](Qt::KeyboardModifiers m) {
            events << "click";
            clicks << m;
        };
        view.onDragBegan = [this] { events << "began"; };
        view.onEnded = [this](bool accepted) {
            events << (accepted ? "ended:true" : "ended:false");
        };
        view.setDragPerformer([this](QWidget* source, DragPayload p, QPoint hot) {
            events << "drag";
            // Takes the payload over, so a test can still look at it after the drag, even when the
            // view is deleted.
            payload = std::move(p);
            hotSpot = hot;
            // Destroys the view while its own mouse handling is still running, so what follows the
            // drag must not touch the view's members.
            if (deleteViewMidDrag)
                delete source; // the list dropped the row while the drag was in flight
            return result;
        });
    }
};

// Leaves item and store unset, so the drag has the row's text alone to work with.
std::unique_ptr<TextDragSource> textView(const QString& text) {
    auto view = std::make_unique<TextDragSource>();
    view->resize(300, 44);
    view->text = text;
    return view;
}

} // namespace

class DragSourceTest : public QObject {
    Q_OBJECT

private slots:
    void pressWithinThreeePointsIsAClick_data() {
        QTest::addColumn<QPointF>("move");
        QTest::newRow("no movement") << QPointF(0, 0);
        QTest::newRow("exactly 3 points right") << QPointF(3, 0);
        QTest::newRow("exactly 3 points up") << QPointF(0, -3);
        // The distance is √(2.1² + 2.1²) ≈ 2.97, just under the limit. The rows with exactly 3
        // show that the limit itself still counts as a click.
        QTest::newRow("2.1 diagonally") << QPointF(2.1, 2.1);
    }
    void pressWithinThreeePointsIsAClick() {
        QFETCH(QPointF, move);
        auto view = textView("hello");
        Recorder r;
        r.attach(*view);
        const QPointF start(20, 20);
        send(view.get(), QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        send(view.get(), QEvent::MouseMove, start + move, Qt::NoButton, Qt::LeftButton);
        // Control is held only at the release, so the click must report the modifiers of the
        // release and not those of the press.
        send(view.get(), QEvent::MouseButtonRelease, start + move, Qt::LeftButton, Qt::NoButton,
             Qt::ControlModifier);
        QCOMPARE(r.events, QStringList{"click"});
        QCOMPARE(r.clicks, QList<Qt::KeyboardModifiers>{Qt::ControlModifier});
    }

    void movingPastThreePointsDrags_data() {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("ended");
        QTest::newRow("dropped where it was accepted") << int(Qt::CopyAction) << "ended:true";
        QTest::newRow("cancelled or refused") << int(Qt::IgnoreAction) << "ended:false";
    }
    void movingPastThreePointsDrags() {
        QFETCH(int, action);
        QFETCH(QString, ended);
        auto view = textView("hello");
        Recorder r;
        r.result = Qt::DropAction(action);
        r.attach(*view);
        send(view.get(), QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton, Qt::LeftButton);
        // Each axis moves by just 2.2, but √(2.2² + 2.2²) ≈ 3.11 is past the limit: the straight
        // distance counts, not the larger axis.
        send(view.get(), QEvent::MouseMove, {22.2, 17.8}, Qt::NoButton, Qt::LeftButton); // 3.1 away
        send(view.get(), QEvent::MouseButtonRelease, {22.2, 17.8}, Qt::LeftButton, Qt::NoButton);
        // No click follows although the button is released: the drag has used up the press.
        QCOMPARE(r.events, (QStringList{"began", "drag", ended}));
        QCOMPARE(r.hotSpot, QPoint(20, 20)); // the image keeps its offset from the pointer
    }

    // Empty text gives no payload, so the drag stops before onDragBegan. The release that follows
    // must not turn into a click, since the pointer had moved 20 points.
    void refusedDragSpendsThePress() {
        auto view = textView("");
        Recorder r;
        r.attach(*view);
        send(view.get(), QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton, Qt::LeftButton);
        send(view.get(), QEvent::MouseMove, {40, 20}, Qt::NoButton, Qt::LeftButton);
        send(view.get(), QEvent::MouseButtonRelease, {40, 20}, Qt::LeftButton, Qt::NoButton);
        QVERIFY(r.events.isEmpty());
    }

    void rowRemovedMidDragStillHearsTheEnd() {
        // Ownership passes to the recorder, which deletes the view during the drag; a unique_ptr
        // kept here would delete it a second time. No release is sent, as there is no view left to
        // receive it.
        auto* view = textView("hello").release();
        Recorder r;
        r.deleteViewMidDrag = true;
        r.attach(*view);
        send(view, QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton, Qt::LeftButton);
        send(view, QEvent::MouseMove, {40, 20}, Qt::NoButton, Qt::LeftButton);
        // The end is reported after the view is gone, so its callback has to be taken out of the
        // view before the drag runs.
        QCOMPARE(r.events, (QStringList{"began", "drag", "ended:true"}));
    }

    void fileDragCarriesItsURLEvenWhenTheFileIsGone() {
        FileDragSource view;
        // Without a URL there is nothing to drag. Once one is set, the source does not ask whether
        // the file exists: the URL and a 48 × 48 picture are given anyway.
        QVERIFY(!view.makeDrag());
        const QUrl url = QUrl::fromLocalFile(QStringLiteral("/nonexistent/Отчёт 2024.pdf"));
        view.fileURL = url;
        const auto payload = view.makeDrag();
        QVERIFY(payload);
        QCOMPARE(payload->mimeData->urls(), QList<QUrl>{url});
        QCOMPARE(payload->frame, QSize(48, 48));
        QCOMPARE(payload->image.deviceIndependentSize(), QSizeF(48, 48));
    }

    void imageDragOffersFourRepresentationsOnOneItem() {
        test::TempDir dir;
        const QString path = pathOf(dir / "shot.png");
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(path, "PNG"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file as it is on disk, to show that image/png hands over these bytes and not a
        // picture encoded again.
        const QByteArray bytes = file.readAll();

        ThumbnailCache thumbnails;
        ScreenshotDragSource view(thumbnails);
        view.fileURL = QUrl::fromLocalFile(path);
        const auto payload = view.makeDrag();
        QVERIFY(payload);
        const QMimeData& data = *payload->mimeData;
        QCOMPARE(data.formats(),
                 (QStringList{"image/png", "image/tiff", "text/plain", "text/uri-list"}));
        QCOMPARE(data.data("image/png"), bytes);
        // The TIFF has the full 300 × 200, so it is made from the image itself and not from the
        // thumbnail. Reading it back needs Qt's TIFF image plugin.
        QCOMPARE(QImage::fromData(data.data("image/tiff"), "TIFF").size(), QSize(300, 200));
        QCOMPARE(data.text(), path); // what a target reading only text receives
        QCOMPARE(data.urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
        QCOMPARE(payload->frame, QSize(80, 80));
        // The longer side is brought down to 256: 200 × 256 / 300 ≈ 170.7, rounded to 171. The
        // frame is 80 × 80 whatever the shape of the image.
        QCOMPARE(payload->image.size(), QSize(256, 171));
    }

    void imageDragOfUnreadableFilesKeepsPathAndURL_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("formats");
        // The raw bytes are still offered as image/png, but TIFF needs a decoded picture and is
        // left out.
        QTest::newRow("bytes that are no image")
            << "notes.png" << QStringList{"image/png", "text/plain", "text/uri-list"};
        QTest::newRow("named pipe is never read")
            << "pipe" << QStringList{"text/plain", "text/uri-list"};
    }
    void imageDragOfUnreadableFilesKeepsPathAndURL() {
        QFETCH(QString, name);
        QFETCH(QStringList, formats);
        test::TempDir dir;
        QFile notes(pathOf(dir / "notes.png"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("not an image");
        notes.close();
        // Opening a pipe that has no writer normally blocks, so a source that tried to read it
        // would hang the test here.
        QCOMPARE(::mkfifo((dir / "pipe").c_str(), 0600), 0);
        ThumbnailCache thumbnails;
        ScreenshotDragSource view(thumbnails);
        view.fileURL = QUrl::fromLocalFile(pathOf(dir / name.toStdString()));
        const auto payload = view.makeDrag();
        QVERIFY(payload);
        QCOMPARE(payload->mimeData->formats(), formats);
        QVERIFY(payload->image.isNull());
    }

    // Unlike a file drag, which keeps the URL of a file that is gone, an image drag is refused
    // both without a URL and for a path that leads nowhere.
    void imageDragOfAVanishedFileDoesNothing() {
        ThumbnailCache thumbnails;
        ScreenshotDragSource view(thumbnails);
        QVERIFY(!view.makeDrag());
        view.fileURL = QUrl::fromLocalFile(QStringLiteral("/nonexistent/shot.png"));
        QVERIFY(!view.makeDrag());
    }

    void textToDrag_data() {
        QTest::addColumn<QString>("rowText");
        QTest::addColumn<bool>("truncated");
        QTest::addColumn<QString>("stored");  // what the store gives; "-" for nothing
        QTest::addColumn<QString>("dragged"); // "-" for no drag
        // 604 characters, while the rows keep the first 500, all of them ж. The ending is found in
        // the stored text alone and shows which of the two was dragged.
        const QString longText = QString(600, u'ж') + QStringLiteral(" end");
        QTest::newRow("long clipping drags the whole stored text")
            << longText.left(500) << true << longText << longText;
        // The store may have nothing to give; the shortened text is then better than no drag.
        QTest::newRow("store without the full text drags the row's text")
            << longText.left(500) << true << "-" << longText.left(500);
        // The item's truncated flag decides: without it the row's text is already whole, so a
        // differing answer from the store must not win.
        QTest::newRow("untruncated item drags the row's text, not the store's")
            << "short" << false << "something else"
            << "short";
        QTest::newRow("emoji and right to left") << "مرحبا 👋🏽" << false << "-"
                                                 << "مرحبا 👋🏽";
        QTest::newRow("empty text starts no drag") << "" << false << "-"
                                                   << "-";
    }
    void textToDrag() {
        QFETCH(QString, rowText);
        QFETCH(bool, truncated);
        QFETCH(QString, stored);
        QFETCH(QString, dragged);
        auto view = textView(rowText);
        ClipboardItem item;
        item.text = rowText.toStdString();
        item.isTextTruncated = truncated;
        view->item = item;
        // Captures the fetched text by reference, which holds because it is declared before the
        // view and outlives it.
        view->store = [&](const ClipboardItem&) {
            return stored == "-" ? std::nullopt : std::optional(stored.toStdString());
        };
        const auto payload = view->makeDrag();
        if (dragged == "-") {
            QVERIFY(!payload);
            return;
        }
        QVERIFY(payload);
        QCOMPARE(payload->mimeData->formats(), QStringList{"text/plain"});
        QCOMPARE(payload->mimeData->text(), dragged);
        QCOMPARE(payload->frame, QSize(220, 60));
    }

    // The drop asks for a large text still being read: the main thread goes on serving its queue
    // while the read ends (here the read's end itself comes through that queue), and a read that
    // gave nothing drops the row's text.
    void dropOfATextStillBeingReadLetsTheMainThreadServeItsQueue_data() {
        QTest::addColumn<bool>("readGivesText");
        QTest::addColumn<QString>("dropped");
        QTest::newRow("read whole") << true << QStringLiteral("the whole stored text");
        QTest::newRow("read failed") << false << QStringLiteral("its beginning");
    }
    void dropOfATextStillBeingReadLetsTheMainThreadServeItsQueue() {
        QFETCH(bool, readGivesText);
        QFETCH(QString, dropped);
        std::promise<std::optional<std::string>> read;
        // The second argument is the row's text, used when the read ends with nullopt.
        const auto mime =
            lateTextMimeData(read.get_future().share(), QStringLiteral("its beginning"));
        bool served = false;
        // Runs only once something serves the main thread's queue, and here that must be the
        // text() call itself. If it merely blocked on the future, the value would never be set and
        // the test would hang.
        QTimer::singleShot(0, qApp, [&] {
            served = true;
            read.set_value(readGivesText ? std::optional<std::string>("the whole stored text")
                                         : std::nullopt);
        });
        QCOMPARE(mime->formats(), QStringList{"text/plain"});
        QCOMPARE(mime->text(), dropped);
        QVERIFY(served);
    }

    void textCardIsARoundedCardOfTheRowsText() {
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(250, 240, 230));
        palette.setColor(QPalette::WindowText, Qt::black);
        const QImage card = TextDragSource::makeDragImage(
            QStringLiteral("first line that is much too long to fit on the card at all\nsecond"),
            palette);
        QCOMPARE(card.size(), QSize(220, 60));
        QCOMPARE(qAlpha(card.pixel(0, 0)), 0); // outside the rounding
        QCOMPARE(qAlpha(card.pixel(219, 59)), 0);
        QCOMPARE(QColor(card.pixel(110, 57)), QColor(250, 240, 230)); // inside, below the text
        bool anyText = false;
        // Scans one row, 8 pixels in from either side, because the exact place of the letters
        // depends on the font. The background's red is 250 and the text is black, so a value under
        // 200 can only come from a letter.
        for (int x = 8; x < 212 && !anyText; ++x)
            anyText = qRed(card.pixel(x, 14)) < 200;
        QVERIFY(anyText);
    }
};

TANDLE_QTEST_MAIN(DragSourceTest);
#include "DragSourceTest.moc"
