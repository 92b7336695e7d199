/*
 * Follows the annotator's window through its life: made at the first show(), hidden when the
 * editor closes, and used again for the next image. Each show() puts a new editor with an empty
 * document into that window, while the one before it is dropped. Dropped editors are deleted later
 * through the event loop, so the tests hold them in a QPointer and call settle() before they
 * expect it to be null.
 */
#include "tandle/annotation/ImageAnnotatorWindowController.h"
#include "AnnotationViewFixture.h"
#include "AnnotatorFixture.h"
#include "support/FakeFocus.h"
#include "support/QtTestRegistry.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace tandle;
using annotation_view_test::mark;
using tandle::test::AnnotatorFixture;
using tandle::test::FakeFocusTracker;

namespace {

// The controller comes after the focus tracker because it is built with it; members are destroyed
// in reverse order, so the tracker outlives the controller.
struct WindowFixture : AnnotatorFixture {
    FakeFocusTracker focus;
    std::unique_ptr<ImageAnnotatorWindowController> controller =
        std::make_unique<ImageAnnotatorWindowController>(services(), focus);

    // Lets the dropped editors go.
    void settle() {
        // processEvents() alone does not carry out deleteLater() outside a running event loop, so
        // these deletions are sent explicitly, for every receiver.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};

} // namespace

class ImageAnnotatorWindowControllerTest : public QObject {
    Q_OBJECT

private slots:
    void theFirstShowMakesACentredFloatingWindowAndBringsItForward() {
        WindowFixture f;
        // Constructing the controller makes no window; that waits for the first show().
        QVERIFY(!f.controller->window());
        f.controller->show(std::nullopt, AnnotatorFixture::image(400, 300));
        QWidget* window = f.controller->window();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        // Named, also in the window manager's title bar.
        QCOMPARE(window->accessibleName(), QStringLiteral("Annotate Screenshot"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Annotate Screenshot"));
        QCOMPARE(window->size(), QSize(860, 700));
        QVERIFY(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(window->isWindow());
        // Centred, give or take the window's frame.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY((window->frameGeometry().center() - available.center()).manhattanLength() <= 8);
        // The window is brought forward exactly once, under its own id.
        QCOMPARE(f.focus.activated,
                 (std::vector<FocusTracker::WindowId>{FocusTracker::WindowId(window->winId())}));
        QVERIFY(f.controller->view());
        QCOMPARE(f.controller->view()->currentImage().size(), QSize(400, 300));
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    // Save As… waits in its chooser, whose event loop lets the user open another image: the
    // save still writes the picture it was started on, the new image takes the window, and
    // the old editor goes once its save is done.
    void anImageOpenedWhileSaveAsWaitsLetsTheSaveFinish() {
        WindowFixture f;
        // Blue and 400 x 300, so the saved file cannot be mistaken for the white 200 x 100 image
        // that comes next.
        f.controller->show(std::nullopt, AnnotatorFixture::image(400, 300, Qt::blue));
        QPointer<ImageAnnotatorView> saving = f.controller->view();
        const QString target = QString::fromStdString((f.dir / "kept.png").string());
        f.chooser.answer = target;
        f.chooser.whileOpen = [&f] {
            QEventLoop chooserLoop;
            // The first timer opens the other image from inside the chooser's loop; the second
            // ends the loop on a later turn, so events posted by show() get a chance to run while
            // the save is still waiting.
            QTimer::singleShot(0, &chooserLoop, [&f, &chooserLoop] {
                f.controller->show(std::nullopt, AnnotatorFixture::image(200, 100));
                QTimer::singleShot(0, &chooserLoop, &QEventLoop::quit);
            });
            chooserLoop.exec();
        };
        // Returns after the chooser's loop has ended and the file is written; the old editor has
        // to live until then.
        saving->saveImage();
        const QImage saved(target);
        QCOMPARE(saved.size(), QSize(400, 300));
        QCOMPARE(saved.pixelColor(10, 10), QColor(Qt::blue));
        QVERIFY(f.controller->view() != saving.data());
        QCOMPARE(f.controller->view()->currentImage().size(), QSize(200, 100));
        f.settle();
        QVERIFY(!saving);
        QVERIFY(f.controller->view());
    }

    void aSecondImageReplacesTheEditorWithAnEmptyDocument() {
        WindowFixture f;
        f.controller->show(std::nullopt, AnnotatorFixture::image(400, 300));
        QPointer<ImageAnnotatorView> first = f.controller->view();
        // Something to lose: the next document must not take this arrow over.
        first->document().addElement(mark(AnnotationTool::arrow, {0, 0}, {40, 40}));
        f.controller->show(std::nullopt, AnnotatorFixture::image(200, 100));
        f.settle();
        QVERIFY(!first);
        QVERIFY(f.controller->view()->document().elements().empty());
        QCOMPARE(f.controller->view()->currentImage().size(), QSize(200, 100));
        // The old editor has left the layout; otherwise both would share the window.
        QCOMPARE(f.controller->window()->layout()->count(), 1);
    }

    void aMovedWindowKeepsItsPlaceForTheNextImage() {
        WindowFixture f;
        f.controller->show(std::nullopt, AnnotatorFixture::image(400, 300));
        QWidget* window = f.controller->window();
        window->move(QPoint(40, 30));
        // Read back and not taken as (40, 30), since the window system may place the window a
        // little differently.
        const QPoint moved = window->pos();
        // Closing drops the editor but only hides the window, which is why the pointer can still
        // be used below.
        window->close();
        f.settle();
        QVERIFY(!window->isVisible());
        QVERIFY(!f.controller->view());
        f.controller->show(std::nullopt, AnnotatorFixture::image(300, 200));
        // The same window returns at the place it was moved to, so only the first show() centres
        // it.
        QCOMPARE(f.controller->window(), window);
        QCOMPARE(window->pos(), moved);
        QCOMPARE(f.controller->view()->currentImage().size(), QSize(300, 200));
    }

    void cancelAndDoneAndCopyHideTheWindowAndDropTheEditor_data() {
        QTest::addColumn<QString>("button");
        // The values are the object names by which findChild() looks up the buttons.
        QTest::newRow("cancel") << "cancelButton";
        QTest::newRow("done and copy") << "doneAndCopyButton";
    }
    void cancelAndDoneAndCopyHideTheWindowAndDropTheEditor() {
        QFETCH(QString, button);
        WindowFixture f;
        f.controller->show(std::nullopt, AnnotatorFixture::image(400, 300));
        QPointer<ImageAnnotatorView> editor = f.controller->view();
        editor->document().addElement(mark(AnnotationTool::arrow, {0, 0}, {40, 40}));
        auto* action = editor->findChild<QAbstractButton*>(button);
        QVERIFY(action);
        QTest::mouseClick(action, Qt::LeftButton);
        f.settle();
        // The window is hidden, not destroyed; the view goes from the controller and the editor
        // itself is deleted.
        QVERIFY(!f.controller->window()->isVisible());
        QVERIFY(!f.controller->view());
        QVERIFY(!editor);
        f.controller->show(std::nullopt, AnnotatorFixture::image(400, 300));
        QVERIFY(f.controller->view()->document().elements().empty());
    }
};

TANDLE_QTEST_MAIN(ImageAnnotatorWindowControllerTest);
#include "ImageAnnotatorWindowControllerTest.moc"
