#include "support/ProgramFixture.h"
#include "support/QtTestRegistry.h"
#include "x11/program/TkPasteTarget.h"

#include <fstream>
#include <string>

using namespace tandle::test;

// The whole program under a window manager pasting a large row into a Tk text widget, the
// application in front: Tk takes at most 400,000 bytes of a property at once, and pastes
// nothing when it is offered more; the program's answer comes in pieces it takes.
class TandleLargePasteX11Test : public ProgramFixture {
    Q_OBJECT
    TkPasteTarget tk_;

public:
    using ProgramFixture::ProgramFixture;

private slots:
    void initTestCase() {
        QVERIFY2(TkPasteTarget::wishIsInstalled(), "Tk's wish is not installed");
        QVERIFY2(startProgram({{}, {60, 400}, QPoint(5, 790)}), qPrintable(failure_));
    }

    void largeRowIsPastedWholeIntoTk() {
        std::string text = "A large row pasted into Tk · 大きい · גדול\n";
        for (int line = 0; text.size() < 20'000'000; ++line)
            text += "2026-12-14 12:00:00 worker " + std::to_string(line) +
                    " finished a task in 12 ms\n";
        const auto file = tandle_.home / "large.txt";
        std::ofstream(file, std::ios::binary) << text;
        QCOMPARE(QProcess::execute("xclip", {"-selection", "clipboard", "-i",
                                             QString::fromStdString(file.string())}),
                 0);
        const QString beginning = QStringLiteral("A large row pasted into Tk · 大きい");
        QTRY_VERIFY_WITH_TIMEOUT(
            historyNumber(tandle_.database,
                          "SELECT count(*) FROM items WHERE substr(text, 1, 32) = ?1", beginning)
                    .value_or(0) == 1,
            patience);

        QVERIFY(tk_.start(tandle_.home.path(), patience));
        QVERIFY(tk_.activate(patience));

        // The newest row, chosen in the popover, is written back and pasted into Tk.
        QVERIFY(xdotool({"key", "ctrl+b"}));
        QTRY_VERIFY_WITH_TIMEOUT(windowInFrontOf(tandle_.processId()).has_value(), patience);
        QVERIFY(xdotool({"key", "Return"}));
        const auto characters = QString::fromStdString(text).size();
        QVERIFY2(tk_.says("chars " + QByteArray::number(characters), 2 * patience),
                 tk_.said().constData());
    }
};

static int runTandleLargePasteX11Test(int argc, char** argv) {
    return runUnderWindowManager<TandleLargePasteX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(TandleLargePasteX11Test, runTandleLargePasteX11Test);

#include "TandleLargePasteX11Test.moc"
