#include "support/QtTestRegistry.h"
#include "x11/program/ProgramDriver.h"
#include "x11/program/TandleProcess.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QTest>

// Xlib after Qt: its macros clash with Qt's names.
#include "x11/focus/X11TestDesktop.h"
#include <sqlite3.h>

#include <memory>
#include <optional>

using namespace tandle::test;

namespace {

// Every wait is bounded; a machine busy with the parallel suite may take its time.
constexpr int patience = 30000;

const QString older = QStringLiteral("older entry אחת");
const QString newer = QStringLiteral("newer entry 🌱");

QString describe(const QRect& frame) {
    return QStringLiteral("%1,%2 %3×%4")
        .arg(frame.left())
        .arg(frame.top())
        .arg(frame.width())
        .arg(frame.height());
}

} // namespace

// The shared preview window in the whole program under a window manager, opened with Space
// from each presentation: beside the popover, centred on the screen for the others; and its
// copy acting on the item it shows after the highlight moved on.
class TandlePreviewX11Test : public QObject {
    Q_OBJECT
    X11TestDesktop& desktop_;
    QPlainTextEdit editor_;
    std::unique_ptr<RunningTandle> tandle_;

    bool editorInFront() { return QApplication::activeWindow() == &editor_; }

    // The program with `settings` started afresh, two texts copied in the editor.
    bool startWith(const std::string& settings) {
        tandle_.reset();
        tandle_ = std::make_unique<RunningTandle>();
        tandle_->settings = settings;
        if (!tandle_->start()) {
            qWarning() << tandle_->failure;
            return false;
        }
        for (const QString& text : {older, newer}) {
            QApplication::clipboard()->setText(text);
            if (!QTest::qWaitFor([&] { return itemsWithText(tandle_->database, text) == 1; },
                                 patience))
                return false;
        }
        editor_.clear();
        return showInFront(editor_, QPoint(420, 560), patience);
    }

    // Space in the summoned panel; the preview is the program's window that appears.
    std::optional<QString> openPreview() {
        const QSet<QString> before = visibleWindows(tandle_->processId());
        if (!xdotool({"key", "space"}))
            return std::nullopt;
        QSet<QString> added;
        if (!QTest::qWaitFor(
                [&] { return !(added = visibleWindows(tandle_->processId()) - before).isEmpty(); },
                patience) ||
            added.size() != 1)
            return std::nullopt;
        return *added.begin();
    }

    // The preview centred in the screen's usable area, give or take the window's frame.
    static bool centredOnTheScreen(const QRect& preview) {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint offset = preview.center() - screen.center();
        return qAbs(offset.x()) <= 30 && qAbs(offset.y()) <= 30;
    }

    void previewOpensCentred(const std::string& settings, QPoint pointer) {
        QVERIFY(startWith(settings));
        QVERIFY(xdotool({"mousemove", QString::number(pointer.x()), QString::number(pointer.y())}));
        const std::optional<QString> panel = summonFrom(editor_, tandle_->processId(), patience);
        QVERIFY(panel);
        const std::optional<QString> preview = openPreview();
        QVERIFY(preview);
        const QRect frame = windowFrame(*preview);
        QVERIFY2(centredOnTheScreen(frame), qPrintable(describe(frame) + " beside the panel at " +
                                                       describe(windowFrame(*panel))));
    }

public:
    explicit TandlePreviewX11Test(X11TestDesktop& desktop) : desktop_(desktop) {}

private slots:
    void initTestCase() {
        QVERIFY(desktop_.startWindowManager());
        editor_.setWindowTitle(QStringLiteral("Previous App"));
    }

    void cleanup() {
        if (tandle_)
            QCOMPARE(tandle_->state(), QProcess::Running);
        tandle_.reset();
    }

    // Space previews the newest row beside the popover; the highlight moves, and the preview
    // with it, to the older row. Copying from the preview then pastes the older row.
    void thePopoversPreviewOpensBesideItAndCopiesTheRowItShows() {
        QVERIFY(startWith({}));
        // Keep the pointer off the panels: the row under it would be the target of key commands.
        QVERIFY(xdotool({"mousemove", "5", "790"}));
        const std::optional<QString> popover = summonFrom(editor_, tandle_->processId(), patience);
        QVERIFY(popover);
        const std::optional<QString> preview = openPreview();
        QVERIFY(preview);
        const QRect panelFrame = windowFrame(*popover);
        const QRect previewFrame = windowFrame(*preview);
        // Top edges level, 10 points to one side, unless the screen's edge pulled it in.
        const bool beside = qAbs(previewFrame.left() - (panelFrame.right() + 1 + 10)) <= 30 ||
                            qAbs(previewFrame.right() + 1 - (panelFrame.left() - 10)) <= 30;
        QVERIFY2(beside && qAbs(previewFrame.top() - panelFrame.top()) <= 30,
                 qPrintable(describe(previewFrame) + " beside " + describe(panelFrame)));

        // The first Down highlights the newest row, the second the older one.
        QVERIFY(xdotool({"key", "Down", "Down"}));
        // Into the preview, which then has the keyboard: Return there is the preview's copy.
        const QPoint inside = previewFrame.center();
        QVERIFY(xdotool({"mousemove", QString::number(inside.x()), QString::number(inside.y())}));
        QVERIFY(xdotool({"click", "1"}));
        QTRY_COMPARE_WITH_TIMEOUT(windowInFrontOf(tandle_->processId()), std::optional(*preview),
                                  patience);
        QVERIFY(xdotool({"key", "Return"}));
        QTRY_VERIFY_WITH_TIMEOUT(editorInFront(), patience);
        QTRY_COMPARE_WITH_TIMEOUT(editor_.toPlainText(), older, patience);
        QVERIFY(!visibleWindows(tandle_->processId()).contains(*preview));
    }

    // The popover is driven from its search field. The preview chosen from a row's menu (a
    // right-click there takes the field's focus) and closed with Escape leaves the popover with
    // the keyboard in its search field: typing searches and Return pastes what it found.
    void thePopoverTypesAgainAfterAPreviewFromARowMenu() {
        QVERIFY(startWith({}));
        QVERIFY(xdotool({"mousemove", "5", "790"}));
        const std::optional<QString> popover = summonFrom(editor_, tandle_->processId(), patience);
        QVERIFY(popover);
        const QRect frame = windowFrame(*popover);
        const QSet<QString> shown = visibleWindows(tandle_->processId());
        // The first row sits under the search field, the category bar and the screenshot banner.
        const QPoint row = frame.topLeft() + QPoint(frame.width() / 2, 125);
        QVERIFY(xdotool({"mousemove", QString::number(row.x()), QString::number(row.y())}));
        QVERIFY(xdotool({"click", "3"}));
        QTRY_VERIFY_WITH_TIMEOUT(!(visibleWindows(tandle_->processId()) - shown).isEmpty(),
                                 patience);
        const QSet<QString> menu = visibleWindows(tandle_->processId()) - shown;
        // "Paste Item", then "Preview".
        QVERIFY(xdotool({"key", "Down", "Down", "Return"}));
        QSet<QString> preview;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(preview = visibleWindows(tandle_->processId()) - shown - menu).isEmpty(), patience);
        QVERIFY(xdotool({"mousemove", "5", "790"}));

        QVERIFY(xdotool({"key", "Escape"}));
        QTRY_VERIFY_WITH_TIMEOUT(!visibleWindows(tandle_->processId()).intersects(preview),
                                 patience);
        QVERIFY(visibleWindows(tandle_->processId()).contains(*popover));
        QVERIFY(xdotool({"type", "--delay", "30", "older"}));
        QVERIFY(xdotool({"key", "Return"}));
        QTRY_VERIFY_WITH_TIMEOUT(editorInFront(), patience);
        QTRY_COMPARE_WITH_TIMEOUT(editor_.toPlainText(), older, patience);
    }

    // The other presentations pass no anchor: their preview opens in the middle of the screen.
    void theSpotlightsPreviewOpensCentred() {
        previewOpensCentred("displayStyle=spotlight\n", QPoint(5, 790));
    }

    void theCompactListsPreviewOpensCentred() {
        previewOpensCentred("displayStyle=compact\n", QPoint(100, 100));
    }

    void theSideDocksPreviewOpensCentred() {
        previewOpensCentred("displayStyle=sidePanel\nsidePanelEdge=left\n", QPoint(900, 790));
    }
};

static int runTandlePreviewX11Test(int argc, char** argv) {
    qputenv("TANDLE_TEST_WM", "openbox");
    X11TestDesktop desktop;
    QApplication app(argc, argv);
    TandlePreviewX11Test test(desktop);
    return QTest::qExec(&test, argc, argv);
}

TANDLE_TEST_MAIN(TandlePreviewX11Test, runTandlePreviewX11Test);

#include "TandlePreviewX11Test.moc"
