#include "support/ProgramFixture.h"
#include "support/QtTestRegistry.h"
#include "x11/program/TkPasteTarget.h"

#include <signal.h>

#include <fstream>
#include <string>

using namespace tandle::test;

namespace {

// A text of about `bytes`, in lines, ending with `tail`, which no other row holds.
std::string largeText(std::size_t bytes, const std::string& tail) {
    std::string text = "A large row clicked at · 大きい · גדול\n";
    for (int line = 0; text.size() < bytes; ++line)
        text += "2026-12-14 12:00:00 worker " + std::to_string(line) + " finished a task\n";
    return text + tail;
}

} // namespace

// The whole program under a window manager, a Tk text widget in front: in each presentation,
// several times in one run of the program, a large row is chosen with Return and the panel is
// clicked twice right after (the search field's end, where its clear button is, and the middle:
// the list's empty space or the spotlight's preview), the pointer leaving the panel before the
// program reads the clicks, as after a stall of its main thread. The clicks start nothing:
// every paste lands whole, the second and later of the run as the first.
class TandleLargePasteClicksX11Test : public ProgramFixture {
    Q_OBJECT
    TkPasteTarget tk_;
    std::string text_;
    const QString tail_ = QStringLiteral("qjxclicked");

    static constexpr int pastesPerRun = 3;
    static constexpr QPoint away{5, 790}; // off every panel

    bool restartAs(const char* style) {
        tandle_.program.terminate();
        if (!tandle_.program.waitForFinished(patience))
            return false;
        startTandle(tandle_.program, tandle_.home, std::string("displayStyle=") + style + "\n");
        return tandle_.program.waitForStarted() &&
               QTest::qWaitFor([&] { return programHasWindow(tandle_.processId()); }, patience);
    }

    // Ctrl+B from the Tk window; the panel that comes in front. A press that comes before the
    // program took its shortcut is repeated.
    std::optional<QString> summonFromTk() {
        for (int press = 0; press < 3; ++press) {
            if (!tk_.activate(patience) || !xdotool({"key", "ctrl+b"}))
                return std::nullopt;
            std::optional<QString> front;
            if (QTest::qWaitFor(
                    [&] { return (front = windowInFrontOf(tandle_.processId())).has_value(); },
                    patience / 3))
                return front;
        }
        return std::nullopt;
    }

    static bool clickAt(QPoint at) {
        return xdotool(
            {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    }

public:
    using ProgramFixture::ProgramFixture;

private slots:
    void initTestCase() {
        QVERIFY2(TkPasteTarget::wishIsInstalled(), "Tk's wish is not installed");
        QVERIFY2(startProgram({"displayStyle=popover\n", {60, 400}, away}), qPrintable(failure_));
        text_ = largeText(20'000'000, tail_.toStdString());
        const auto file = tandle_.home / "large.txt";
        std::ofstream(file, std::ios::binary) << text_;
        QCOMPARE(QProcess::execute("xclip", {"-selection", "clipboard", "-i",
                                             QString::fromStdString(file.string())}),
                 0);
        QTRY_VERIFY_WITH_TIMEOUT(
            historyNumber(tandle_.database, "SELECT count(*) FROM items WHERE instr(text, ?1) > 0",
                          tail_)
                    .value_or(0) == 1,
            patience);
        // Searched as a user would a little later: once the program has indexed it.
        QTRY_COMPARE_WITH_TIMEOUT(
            historyNumber(tandle_.database, "SELECT (SELECT count(*) FROM items_search_pending) + "
                                            "(SELECT count(*) FROM items_search_piece_pending)"),
            std::optional(0LL), 2 * patience);
        QVERIFY(tk_.start(tandle_.home.path(), patience));
    }

    void cleanupTestCase() { QCOMPARE(tandle_.state(), QProcess::Running); }

    void clicksWhileALargeRowIsMadeReadyStartNothing_data() {
        QTest::addColumn<QByteArray>("style");
        QTest::newRow("popover") << QByteArray("popover");
        QTest::newRow("compact list") << QByteArray("compact");
        QTest::newRow("spotlight") << QByteArray("spotlight");
        QTest::newRow("side dock") << QByteArray("sidePanel");
    }
    void clicksWhileALargeRowIsMadeReadyStartNothing() {
        QFETCH(QByteArray, style);
        // Each presentation in a run of its own: the first paste of a run, then later ones.
        if (style != "popover")
            QVERIFY2(restartAs(style.constData()), "the program did not start again");
        const auto characters = QString::fromStdString(text_).size();
        for (int paste = 1; paste <= pastesPerRun; ++paste) {
            const QString nth = QStringLiteral("paste %1: ").arg(paste);
            QVERIFY(tk_.clear(patience));
            const std::optional<QString> panel = summonFromTk();
            QVERIFY2(panel, qPrintable(nth + "no panel"));
            const QRect frame = windowFrame(*panel);
            QVERIFY2(frame.width() > 100 && frame.height() > 100, qPrintable(nth + "no frame"));
            QVERIFY2(!frame.contains(away), qPrintable(nth + "the panel covers the corner"));
            // Typed, so that the field shows its clear button at its end.
            QVERIFY(xdotool({"type", "--delay", "20", tail_}));
            QTest::qWait(500);
            // Stopped, the program reads Return, the clicks and the pointer leaving the panel
            // all at once as it goes on, as after a stall of its main thread: the clicks come
            // while the row is made ready, and they land in the panel.
            const auto program = pid_t(tandle_.processId());
            QCOMPARE(kill(program, SIGSTOP), 0);
            const bool clicked =
                xdotool({"key", "Return"}) && clickAt({frame.right() - 24, frame.top() + 22}) &&
                clickAt({frame.center().x(), frame.top() + frame.height() * 2 / 3}) &&
                movePointer(away);
            QCOMPARE(kill(program, SIGCONT), 0);
            QVERIFY(clicked);
            QVERIFY2(tk_.says("chars " + QByteArray::number(characters), 2 * patience),
                     qPrintable(nth + QString::fromLatin1(tk_.said().right(200))));
            QTRY_VERIFY_WITH_TIMEOUT(!windowInFrontOf(tandle_.processId()), patience);
        }
    }
};

static int runTandleLargePasteClicksX11Test(int argc, char** argv) {
    return runUnderWindowManager<TandleLargePasteClicksX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(TandleLargePasteClicksX11Test, runTandleLargePasteClicksX11Test);

#include "TandleLargePasteClicksX11Test.moc"
