#include "support/ProgramFixture.h"
#include "support/QtTestRegistry.h"

#include <QClipboard>
#include <QImage>
#include <QSet>

#include <optional>

// Xlib after Qt: its macros clash with Qt's names.
#include "support/WindowManagerView.h"
#include <X11/Xlib.h>

using namespace tandle::test;

// The annotation window of the whole program under a window manager, opened on a copied picture
// from the popover: an ordinary window with the manager's title bar and all its buttons, kept
// above the other applications, minimised and brought back, and closed by its close button.
class TandleAnnotatorX11Test : public ProgramFixture {
    Q_OBJECT
    WindowManagerView manager_;
    QString annotator_; // the annotation window, once it has shown

    bool shows(const QString& window) {
        return visibleWindows(tandle_.processId()).contains(window);
    }

    // Summons the popover and asks it to annotate its first row; the program's window that then
    // shows beside the tray icon is the annotator.
    std::optional<QString> openAnnotator() {
        const QSet<QString> before = visibleWindows(tandle_.processId());
        const std::optional<QString> popover = summon();
        if (!popover || !xdotool({"key", "Down"}) || !xdotool({"key", "ctrl+e"}))
            return std::nullopt;
        QSet<QString> added;
        const bool shown = QTest::qWaitFor(
            [&] {
                added = visibleWindows(tandle_.processId()) - before;
                added.remove(*popover);
                return added.size() == 1;
            },
            patience);
        if (!shown)
            return std::nullopt;
        return *added.begin();
    }

public:
    using ProgramFixture::ProgramFixture;

private slots:
    void initTestCase() {
        QVERIFY2(startProgram({{}, {60, 400}, QPoint(5, 790)}), qPrintable(failure_));
        QImage picture(320, 200, QImage::Format_RGB32);
        picture.fill(QColor(0x3B7BD4));
        QApplication::clipboard()->setImage(picture);
        QTRY_COMPARE_WITH_TIMEOUT(
            historyNumber(tandle_.database, "SELECT count(*) FROM items WHERE kind = 'image'")
                .value_or(-1),
            1LL, patience);
    }

    void cleanupTestCase() { QCOMPARE(tandle_.state(), QProcess::Running); }

    void theWindowHasTheManagersTitleBarWithAllItsButtons() {
        const std::optional<QString> opened = openAnnotator();
        QVERIFY(opened);
        annotator_ = *opened;
        const unsigned long window = annotator_.toULong();
        WindowFrame frame;
        QTRY_VERIFY_WITH_TIMEOUT((frame = manager_.frameOf(window)).extents.size() == 4, patience);
        QVERIFY2(frame.extents[2] > 0, "no title bar");
        for (const char* allowed :
             {"CLOSE", "MINIMIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE", "MOVE"})
            QVERIFY2(frame.actions.contains(allowed), qPrintable(frame.actions.join(' ')));
    }

    void itStaysAboveTheApplicationInFront() {
        QVERIFY(shows(annotator_));
        const unsigned long window = annotator_.toULong();
        QVERIFY(manager_.states(window).contains("ABOVE"));
        QVERIFY(xdotool({"windowactivate", QString::number(editor_.winId())}));
        QTRY_VERIFY_WITH_TIMEOUT(editorInFront(), patience);
        QVERIFY(manager_.stackedAbove(window, editor_.winId()));
    }

    // Minimised, it comes back when the next picture is opened.
    void itMinimisesAndComesBackForTheNextPicture() {
        const unsigned long window = annotator_.toULong();
        QVERIFY(xdotool({"windowminimize", annotator_}));
        QTRY_COMPARE_WITH_TIMEOUT(manager_.wmState(window), 3L, patience);
        QTRY_VERIFY_WITH_TIMEOUT(!shows(annotator_), patience);
        QVERIFY(xdotool({"windowactivate", QString::number(editor_.winId())}));
        QTRY_VERIFY_WITH_TIMEOUT(editorInFront(), patience);
        const std::optional<QString> reopened = openAnnotator();
        QCOMPARE(reopened, std::optional(annotator_));
        QTRY_COMPARE_WITH_TIMEOUT(manager_.wmState(window), 1L, patience);
    }

    void itsCloseButtonHidesIt() {
        const unsigned long window = annotator_.toULong();
        QVERIFY(shows(annotator_));
        manager_.requestClose(window);
        QTRY_VERIFY_WITH_TIMEOUT(!shows(annotator_), patience);
        QTRY_COMPARE_WITH_TIMEOUT(manager_.wmState(window), 0L, patience);
        QCOMPARE(tandle_.state(), QProcess::Running);
    }
};

static int runTandleAnnotatorX11Test(int argc, char** argv) {
    return runUnderWindowManager<TandleAnnotatorX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(TandleAnnotatorX11Test, runTandleAnnotatorX11Test);

#include "TandleAnnotatorX11Test.moc"
