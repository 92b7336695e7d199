#include "support/QtTestRegistry.h"
#include "support/TempDir.h"
#include "tandle/annotation/ImageAnnotatorWindowController.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/preview/QuickLookPanel.h"
#include "tandle/preview/QuickLookWindowController.h"
#include "tandle/preview/TextEditorPanel.h"
#include "tandle/preview/TextEditorWindowController.h"
#include "tandle/shell/AppDelegate.h"
#include "tandle/shell/AppDelegateRuntime.h"
#include "tandle/shell/AppEnvironment.h"
#include "tandle/shell/OnboardingView.h"
#include "tandle/shell/OnboardingWindowController.h"
#include "tandle/shell/PanelPresenter.h"
#include "tandle/shell/PanelRuntime.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QTest>

#include <optional>

// Xlib last: its macros clash with Qt's names.
#include "support/RuntimeUnderWindowManager.h"
#include "support/WindowManagerView.h"
#include <X11/Xlib.h>

using namespace tandle;
using namespace tandle::test;

namespace {

constexpr int patience = 10000;

WindowFrame frameOf(WId window) {
    return WindowManagerView().frameOf(window);
}

bool frameless(WId window) {
    const WindowFrame frame = frameOf(window);
    return frame.extents == std::vector<long>{0, 0, 0, 0};
}

} // namespace

// The windows whose title bars the program asks the window manager for, shown through the
// program's own runtime under openbox: the preview, the text editor and onboarding hide their
// titles, so they come without the manager's frame; the annotator has the manager's title bar
// with all its buttons.
class TitleBarsX11Test : public RuntimeUnderWindowManager {
    Q_OBJECT

    static bool shown(QWidget* window) {
        return window && QTest::qWaitForWindowExposed(window) &&
               QTest::qWaitFor([&] { return !frameOf(window->winId()).extents.empty(); }, patience);
    }

public:
    using RuntimeUnderWindowManager::RuntimeUnderWindowManager;

private slots:
    void initTestCase() {
        QVERIFY(launchRuntime());
        AppEnvironment::shared().store.addText("a previewed text", std::nullopt, std::nullopt);
    }
    void cleanupTestCase() { runtime_.reset(); }

    void thePreviewHasNoFrameMovesByItsBackgroundAndResizesByItsEdges() {
        QuickLookWindowController& preview = runtime_->panels().preview();
        preview.showPreview(AppEnvironment::shared().store.items.get().front(), std::nullopt,
                            nullptr, nullptr);
        QWidget* window = preview.window();
        QVERIFY(shown(window));
        QVERIFY2(frameless(window->winId()), "the manager framed the preview");
        QVERIFY(window->minimumSize().width() >= QuickLookPanel::minimumContentSize.width());
        // No compositor runs: the window is cut to its rounded card.
        QVERIFY2(!window->mask().isEmpty(), "square corners");
        QVERIFY(!window->mask().contains(QPoint(0, 0)));

        // A press where no widget takes it (the window itself, a plain area or a label) moves
        // the window, as a drag of its background. The first such point from the top, clear of
        // the edges, which resize.
        std::optional<QPoint> background;
        for (int y = 12; y < window->height() && !background; y += 4)
            for (int x = 20; x < window->width() - 20 && !background; x += 8) {
                QWidget* under = window->childAt(x, y);
                if (!under || qobject_cast<QLabel*>(under) ||
                    under->metaObject() == &QWidget::staticMetaObject)
                    background = QPoint(x, y);
            }
        QVERIFY(background);
        const QPoint start = window->mapToGlobal(*background);
        const QPoint before = window->frameGeometry().topLeft();
        const auto xdotool = [](const QStringList& arguments) {
            return QProcess::execute("xdotool", arguments) == 0;
        };
        QVERIFY(xdotool({"mousemove", QString::number(start.x()), QString::number(start.y())}));
        QVERIFY(xdotool({"mousedown", "1"}));
        QTest::qWait(100);
        QVERIFY(xdotool(
            {"mousemove", QString::number(start.x() + 60), QString::number(start.y() + 40)}));
        QTest::qWait(100);
        QVERIFY(xdotool(
            {"mousemove", QString::number(start.x() + 80), QString::number(start.y() + 50)}));
        QVERIFY(xdotool({"mouseup", "1"}));
        QTRY_VERIFY_WITH_TIMEOUT(window->frameGeometry().topLeft() - before == QPoint(80, 50),
                                 patience);

        // Its bottom right corner resizes it, grabbed inside the rounded outline.
        const QSize size = window->size();
        const QPoint corner = window->mapToGlobal(QPoint(size.width() - 5, size.height() - 5));
        QVERIFY(xdotool({"mousemove", QString::number(corner.x()), QString::number(corner.y())}));
        QVERIFY(xdotool({"mousedown", "1"}));
        QTest::qWait(100);
        QVERIFY(xdotool(
            {"mousemove", QString::number(corner.x() + 20), QString::number(corner.y() + 10)}));
        QTest::qWait(100);
        QVERIFY(xdotool(
            {"mousemove", QString::number(corner.x() + 40), QString::number(corner.y() + 30)}));
        QVERIFY(xdotool({"mouseup", "1"}));
        QTRY_COMPARE_WITH_TIMEOUT(window->size(), size + QSize(40, 30), patience);
        QTRY_COMPARE(window->mask().boundingRect(), window->rect());
        preview.closePreview();
    }

    void theTextEditorHasNoFrame() {
        TextEditorPanel* window = runtime_->panels().textEditor().window();
        QVERIFY(window);
        window->makeKeyAndOrderFront();
        QVERIFY(shown(window));
        QVERIFY2(frameless(window->winId()), "the manager framed the text editor");
        window->orderOut();
    }

    // Its close button hides the window and drops the editor with its marks.
    void theAnnotatorHasTheManagersTitleBarAndItsCloseButtonDropsTheEditor() {
        QImage image(120, 80, QImage::Format_ARGB32);
        image.fill(Qt::darkCyan);
        ImageAnnotatorWindowController& annotator = runtime_->panels().annotator();
        annotator.show(std::nullopt, image);
        QWidget* window = annotator.window();
        QVERIFY(shown(window));
        const WindowFrame frame = frameOf(window->winId());
        QVERIFY2(frame.extents.size() == 4 && frame.extents[2] > 0, "no title bar");
        for (const char* allowed :
             {"CLOSE", "MINIMIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE", "MOVE"})
            QVERIFY2(frame.actions.contains(allowed), allowed);
        QVERIFY(WindowManagerView().states(window->winId()).contains("ABOVE"));

        QPointer<ImageAnnotatorView> editor = annotator.view();
        AnnotationElement arrow;
        arrow.id = Uuid::generate();
        arrow.tool = AnnotationTool::arrow;
        arrow.endPoint = {40, 40};
        editor->document().addElement(arrow);
        WindowManagerView().requestClose(window->winId());
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), patience);
        QVERIFY(!annotator.view());
        QTRY_VERIFY(!editor);
        annotator.show(std::nullopt, image);
        QVERIFY(annotator.view()->document().elements().empty());
        annotator.close();
    }

    // Onboarding hides its title: no frame of the manager's, so no title bar offers minimise or
    // maximise (openbox keeps both buttons on a framed window whatever it asks). It can be
    // neither maximised nor resized, is cut to its rounded card, and closes by its own button.
    void onboardingHasNoFrameAndClosesByItsOwnButton() {
        runtime_->defaults().set(QStringLiteral("hasCompletedOnboarding"), false);
        runtime_->delegate().showOnboardingIfNeeded();
        OnboardingWindowController* onboarding = runtime_->onboardingWindow();
        QPointer<QWidget> window = onboarding ? onboarding->window() : nullptr;
        QVERIFY(shown(window));
        QVERIFY2(frameless(window->winId()), "the manager framed onboarding");
        const WindowFrame frame = frameOf(window->winId());
        QVERIFY2(frame.actions.contains("CLOSE"), qPrintable(frame.actions.join(' ')));
        for (const char* refused : {"MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE"})
            QVERIFY2(!frame.actions.contains(refused), refused);
        QVERIFY2(!window->mask().isEmpty(), "square corners");
        QVERIFY(!window->mask().contains(QPoint(0, 0)));

        QAbstractButton* close = onboarding->view()->closeButton();
        QVERIFY(close && close->isVisible());
        const QRect corner =
            window->rect().adjusted(window->width() / 2, 0, 0, -window->height() / 2);
        QVERIFY(corner.contains(close->geometry()));
        const QPoint at = close->mapToGlobal(close->rect().center());
        QVERIFY(QProcess::execute("xdotool", {"mousemove", QString::number(at.x()),
                                              QString::number(at.y()), "click", "1"}) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(!onboarding->window(), patience);
        QVERIFY(runtime_->defaults().boolean(QStringLiteral("hasCompletedOnboarding"), false));
    }
};

static int runTitleBarsX11Test(int argc, char** argv) {
    qputenv("TANDLE_TEST_WM", "openbox");
    return runOnDesktop<QApplication, TitleBarsX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(TitleBarsX11Test, runTitleBarsX11Test);

#include "TitleBarsX11Test.moc"
