/*
 * Takes one picture from the annotation window to the clipboard and the history, then lets another
 * program copy after it. init() builds the parts from the settings and store up to the controller,
 * and cleanup() takes the main ones down again, users before what they use. The test crops and
 * copies, reads the result back through xclip, and waits for the history to reach the expected
 * count. This process owns the clipboard while xclip reads it, so each wait has to keep the event
 * loop turning.
 */
#include "support/QtTestRegistry.h"
#include "tandle/annotation/ImageAnnotatorWindowController.h"

#include "../platform/X11TestMain.h"
#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"
#include "support/FakeSaveFileChooser.h"
#include "support/SettingsFixture.h"
#include "tandle/platform/DesktopEntry.h"
#include "tandle/platform/FrontmostApplicationX11.h"
#include "tandle/platform/QtExecutor.h"
#include "tandle/platform/X11Clipboard.h"
#include "tandle/platform/X11Focus.h"
#include "tandle/system/ClipboardMonitor.h"
#include "tandle/toast/ToastPresenter.h"

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace tandle;

namespace {

// An upper limit in milliseconds; a wait ends as soon as its condition holds.
constexpr int waitMs = 10000;

} // namespace

// Done & Copy among every real part on a private X server: our clipboard watched by the
// running monitor, a history store in a temp folder, the Qt event loop as executor, and the
// annotation window brought forward through the window system. xclip is the other application.
class AnnotatorCopyX11Test : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TempDir> dir_;
    std::unique_ptr<UserDefaults> defaults_;
    std::unique_ptr<QtExecutor> executor_;
    std::unique_ptr<HistoryStore> store_;
    std::unique_ptr<X11Clipboard> clipboard_;
    std::unique_ptr<FrontmostApplicationX11> frontmost_;
    std::unique_ptr<ToastPresenter> toasts_;
    std::unique_ptr<ClipboardMonitor> monitor_;
    std::unique_ptr<X11Focus> focus_;
    test::FakeSaveFileChooser chooser_;
    // Filled by the callback handed to the annotator in init(), so messages are compared as text.
    QStringList toastsShown_;
    std::unique_ptr<ImageAnnotatorWindowController> annotator_;
    QObject context_;

    // Runs xclip as another client reading `target` from us; our event loop keeps answering.
    QByteArray readWithXclip(const QString& target) {
        QProcess xclip;
        // The spy stands before start(), so the signal cannot be missed. Its wait() runs the event
        // loop; QProcess::waitForFinished() would block the thread that must answer xclip, and
        // both would sit until the timeout.
        QSignalSpy finished(&xclip, &QProcess::finished);
        xclip.start("xclip", {"-selection", "clipboard", "-o", "-t", target});
        if (!finished.wait(waitMs))
            return "<no answer>";
        return xclip.readAllStandardOutput();
    }
    bool xclipCopies(const QByteArray& text) {
        QProcess xclip;
        QSignalSpy finished(&xclip, &QProcess::finished);
        xclip.start("xclip", {"-selection", "clipboard", "-i"});
        xclip.write(text);
        // xclip reads its input to the end, so without this it would never take the clipboard. It
        // then serves the text from a background process while the one started here exits, which
        // is what finished reports.
        xclip.closeWriteChannel();
        return finished.wait(waitMs) && xclip.exitCode() == 0;
    }
    std::size_t recorded() const { return store_->items.get().size(); }

private slots:
    void init() {
        dir_ = std::make_unique<test::TempDir>();
        defaults_ = test::openSettings(*dir_);
        executor_ = std::make_unique<QtExecutor>(&context_);
        store_ = std::make_unique<HistoryStore>(*dir_ / "history", HistoryStore::noLimit,
                                                *executor_, SystemClock::shared());
        // Loaded before the monitor starts, so that a copy is added to a history already read.
        store_->load();
        clipboard_ = std::make_unique<X11Clipboard>();
        frontmost_ =
            std::make_unique<FrontmostApplicationX11>(DesktopEntries(QStringList{}, QString()));
        toasts_ = std::make_unique<ToastPresenter>(*executor_);
        monitor_ = std::make_unique<ClipboardMonitor>(*store_, *clipboard_, *frontmost_, *defaults_,
                                                      *toasts_, *executor_, SystemClock::shared());
        monitor_->start();
        focus_ = std::make_unique<X11Focus>();
        // The annotator gets the same monitor and store as the rest, which lets its copy be
        // recorded once and not seen again as a foreign one.
        annotator_ = std::make_unique<ImageAnnotatorWindowController>(
            ImageAnnotatorServices{
                SystemClock::shared(),
                *executor_,
                *monitor_,
                *store_,
                chooser_,
                [this](const QString& message, double) { toastsShown_ << message; },
                {}},
            *focus_);
    }
    // The annotator and monitor go first, since they were handed the parts reset after them. The
    // executor stays, so steps already posted can still run in the wait at the end.
    void cleanup() {
        annotator_.reset();
        monitor_.reset();
        toasts_.reset();
        clipboard_.reset();
        store_.reset();
        QTest::qWait(0); // lets posted steps of the old store find it gone
    }

    void doneAndCopyPutsAPngOnTheClipboardAndRecordsOneScreenshot() {
        QImage picture(320, 200, QImage::Format_RGB32);
        // One colour throughout, so the pixel checked after the crop does not depend on where the
        // crop lies.
        picture.fill(Qt::darkGreen);
        annotator_->show(std::nullopt, picture);
        QWidget* window = annotator_->window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Brought to the keyboard through the window system, without a window manager too.
        QTRY_VERIFY_WITH_TIMEOUT(focus_->isFocused(X11Focus::WindowId(window->winId())), waitMs);
        AnnotationDocument& document = annotator_->view()->document();
        // The crop spans x 20 to 120 and y 10 to 60, well inside 320 by 200, so the copy must be
        // 100 by 50.
        document.setCropRect(Rect::make(20, 10, 100, 50));

        // This closes the annotation: view() is null afterwards, so document must not be used past
        // this line. The window object is still there to be asked whether it is visible.
        annotator_->view()->doneAndCopy();
        QVERIFY(!window->isVisible());
        QVERIFY(!annotator_->view());
        QCOMPARE(toastsShown_, QStringList{"✨ Annotated image copied to clipboard!"});

        // Another client reads the PNG (and finds the TIFF beside it).
        const QByteArray targets = readWithXclip("TARGETS");
        QVERIFY2(targets.contains("image/png"), targets.constData());
        QVERIFY2(targets.contains("image/tiff"), targets.constData());
        // Data that is no PNG, the "<no answer>" text included, gives a null image, and the size
        // check below fails.
        const QImage pasted = QImage::fromData(readWithXclip("image/png"), "PNG");
        QCOMPARE(pasted.size(), QSize(100, 50));
        // PNG loses nothing, so the colour can be compared exactly.
        QCOMPARE(pasted.pixelColor(50, 25), QColor(Qt::darkGreen));

        // Recording finishes through the event loop, after doneAndCopy() has returned, hence the
        // polling.
        QTRY_COMPARE_WITH_TIMEOUT(int(recorded()), 1, waitMs);
        // A copy of the item, because its id is compared again after the list has changed.
        const ClipboardItem item = store_->items.get().front();
        QCOMPARE(item.kind, ItemKind::image);
        QCOMPARE(item.sourceAppName, std::optional<std::string>("Screenshot"));
        QCOMPARE(item.sourceBundleID, std::optional<std::string>("com.apple.screencapture"));
        QCOMPARE(item.imagePixelSize, std::optional<std::string>("100×50"));

        // The monitor adopted the write: the next copy recorded is the other client's, alone.
        QVERIFY(xclipCopies("copied after the annotation"));
        // New items go to the front. Had the monitor taken the annotated image for a fresh copy,
        // the second record would be that image and the text check below would fail.
        QTRY_COMPARE_WITH_TIMEOUT(int(recorded()), 2, waitMs);
        QCOMPARE(store_->items.get().front().text,
                 std::optional<std::string>("copied after the annotation"));
        QCOMPARE(store_->items.get().back().id, item.id);
    }
};

static int runAnnotatorCopyX11Test(int argc, char** argv) {
    return tandle::test::runUnderXvfb<QApplication, AnnotatorCopyX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(AnnotatorCopyX11Test, runAnnotatorCopyX11Test);

#include "AnnotatorCopyX11Test.moc"
