#include "support/ProgramFixture.h"
#include "support/QtTestRegistry.h"
#include "x11/program/TkPasteTarget.h"

#include <QStandardPaths>

#include <fstream>
#include <string>

using namespace tandle::test;

namespace {

// A text of about `bytes`, in lines, ending with `tail`, which no other row holds.
std::string largeText(std::size_t bytes, const std::string& tail) {
    std::string text = "A large row chosen · 大きい · גדול\n";
    for (int line = 0; text.size() < bytes; ++line)
        text += "2026-12-14 12:00:00 worker " + std::to_string(line) + " finished a task\n";
    return text + tail;
}

} // namespace

// The whole program under a window manager, a Tk text widget in front: in each presentation, a
// large row found by its tail and chosen with Return is what lands in the widget, never the text
// the clipboard offered before, however long the row takes to read.
class TandleLargeChoiceX11Test : public ProgramFixture {
    Q_OBJECT
    TkPasteTarget tk_;
    const QString marker_ = QStringLiteral("the marker copied last");

    struct Row {
        std::string text;
        QString tail;
    };
    std::vector<Row> rows_;

    bool copyFile(const std::string& text) {
        const auto file = tandle_.home / "copied.txt";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        return QProcess::execute("xclip", {"-selection", "clipboard", "-i",
                                           QString::fromStdString(file.string())}) == 0;
    }

    static QString clipboardText() {
        QProcess xclip;
        xclip.start("xclip", {"-selection", "clipboard", "-o"});
        xclip.waitForFinished(patience);
        return QString::fromUtf8(xclip.readAllStandardOutput());
    }

    // The program ended and started again with another presentation, on the same history.
    bool restartAs(const char* style) {
        tandle_.program.terminate();
        if (!tandle_.program.waitForFinished(patience))
            return false;
        startTandle(tandle_.program, tandle_.home, std::string("displayStyle=") + style + "\n");
        return tandle_.program.waitForStarted() &&
               QTest::qWaitFor([&] { return programHasWindow(tandle_.processId()); }, patience);
    }

    // Ctrl+B from the Tk window; a press that comes before the program took its shortcut is
    // repeated.
    bool summonFromTk() {
        for (int press = 0; press < 3; ++press) {
            if (!tk_.activate(patience) || !xdotool({"key", "ctrl+b"}))
                return false;
            if (QTest::qWaitFor([&] { return windowInFrontOf(tandle_.processId()).has_value(); },
                                patience / 3))
                return true;
        }
        return false;
    }

public:
    using ProgramFixture::ProgramFixture;

private slots:
    void initTestCase() {
        QVERIFY2(TkPasteTarget::wishIsInstalled(), "Tk's wish is not installed");
        QVERIFY2(startProgram({"displayStyle=popover\n", {60, 400}, QPoint(5, 790)}),
                 qPrintable(failure_));
        rows_ = {{largeText(1'000'000, "end of the row qjxone"), QStringLiteral("qjxone")},
                 {largeText(5'000'000, "end of the row qjxfive"), QStringLiteral("qjxfive")}};
        for (const Row& row : rows_) {
            QVERIFY(copyFile(row.text));
            QTRY_VERIFY_WITH_TIMEOUT(
                historyNumber(tandle_.database,
                              "SELECT count(*) FROM items WHERE instr(text, ?1) > 0", row.tail)
                        .value_or(0) == 1,
                patience);
        }
        // Searched as a user would a little later: once the program has indexed them.
        QTRY_COMPARE_WITH_TIMEOUT(
            historyNumber(tandle_.database, "SELECT (SELECT count(*) FROM items_search_pending) + "
                                            "(SELECT count(*) FROM items_search_piece_pending)"),
            std::optional(0LL), 2 * patience);
        QVERIFY(tk_.start(tandle_.home.path(), patience));
    }

    void cleanupTestCase() { QCOMPARE(tandle_.state(), QProcess::Running); }

    // Esc while a 50 MB row is read for its choice: the panel leaves the screen before anything
    // else the program does then (the words of the cancelled choice come after it), and nothing
    // is pasted.
    void escDuringALargeChoiceHidesThePanelFirst() {
        QVERIFY2(!QStandardPaths::findExecutable("xev").isEmpty(), "xev is not installed");
        const Row row{largeText(50'000'000, "end of the row qjxfifty"), QStringLiteral("qjxfifty")};
        QVERIFY(copyFile(row.text));
        QTRY_VERIFY_WITH_TIMEOUT(
            historyNumber(tandle_.database,
                          "SELECT count(*) FROM items WHERE substr(text, -8) = ?1", row.tail)
                    .value_or(0) == 1,
            2 * patience);
        QTRY_COMPARE_WITH_TIMEOUT(
            historyNumber(tandle_.database, "SELECT (SELECT count(*) FROM items_search_pending) + "
                                            "(SELECT count(*) FROM items_search_piece_pending)"),
            std::optional(0LL), 2 * patience);
        QVERIFY(QTest::qWaitFor(
            [&] { return copyFile(marker_.toStdString()) && clipboardText() == marker_; },
            patience));
        QVERIFY(tk_.clear(patience));
        QVERIFY(summonFromTk());
        const std::optional<QString> panel = windowInFrontOf(tandle_.processId());
        QVERIFY(panel);
        const QString panelId = QStringLiteral("window 0x%1,").arg(panel->toULongLong(), 0, 16);

        // What is mapped and unmapped on the screen, in the server's order.
        QProcess xev;
        xev.start("xev", {"-root", "-event", "substructure"});
        QVERIFY(xev.waitForStarted(patience));
        QTest::qWait(500); // it asks for the root window's events as it starts
        QVERIFY(xdotool({"type", "--delay", "20", row.tail}));
        QVERIFY(xdotool({"key", "Return"}));
        QVERIFY(xdotool({"key", "Escape"}));
        QTRY_VERIFY_WITH_TIMEOUT(!windowInFrontOf(tandle_.processId()), patience);
        QTest::qWait(1000);
        const QByteArray seen = xev.readAllStandardOutput();
        xev.kill();
        xev.waitForFinished(patience);
        // Each event's kind is on its first line, the window it is about on its second.
        QStringList order;
        QByteArray kind;
        for (const QByteArray& line : seen.split('\n')) {
            if (line.startsWith("UnmapNotify") || line.startsWith("MapNotify")) {
                kind = line.left(line.indexOf(' '));
                continue;
            }
            if (kind == "UnmapNotify" && line.contains(panelId.toLatin1()))
                order << "panel unmapped";
            else if (kind == "MapNotify")
                order << "mapped";
            kind.clear();
        }
        QVERIFY2(!order.isEmpty() && order.front() == "panel unmapped",
                 qPrintable(order.join(", ") + "\n" + QString::fromLatin1(seen.left(3000))));
        // Taken back: nothing is pasted, and the clipboard offers what it offered before.
        QVERIFY2(!tk_.firstCount(patience / 2), qPrintable(tk_.said()));
        QCOMPARE(clipboardText(), marker_);
    }

    void eachPresentationPastesTheLargeRowChosen_data() {
        QTest::addColumn<QByteArray>("style");
        QTest::newRow("popover") << QByteArray("popover");
        QTest::newRow("compact list") << QByteArray("compact");
        QTest::newRow("spotlight") << QByteArray("spotlight");
        QTest::newRow("side dock") << QByteArray("sidePanel");
    }
    void eachPresentationPastesTheLargeRowChosen() {
        QFETCH(QByteArray, style);
        if (style != "popover")
            QVERIFY2(restartAs(style.constData()), "the program did not start again");
        for (const Row& row : rows_) {
            // A small text is what the clipboard offers until the chosen row replaces it, copied
            // again until the clipboard is seen to offer it.
            QVERIFY(QTest::qWaitFor(
                [&] { return copyFile(marker_.toStdString()) && clipboardText() == marker_; },
                patience));
            QVERIFY(tk_.clear(patience));
            QVERIFY(summonFromTk());
            QVERIFY(xdotool({"type", "--delay", "20", row.tail}));
            QVERIFY(xdotool({"key", "Return"}));

            const std::optional<long long> count = tk_.firstCount(2 * patience);
            QVERIFY2(count, qPrintable(row.tail + ": nothing pasted; " + tk_.said()));
            const std::optional<std::string> pasted = tk_.contents(patience);
            QVERIFY(pasted);
            QVERIFY2(*pasted == row.text,
                     qPrintable(QStringLiteral("%1: %2 bytes pasted, starting \"%3\"")
                                    .arg(row.tail)
                                    .arg(pasted->size())
                                    .arg(QString::fromStdString(pasted->substr(0, 40)))));
        }
    }
};

static int runTandleLargeChoiceX11Test(int argc, char** argv) {
    return runUnderWindowManager<TandleLargeChoiceX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(TandleLargeChoiceX11Test, runTandleLargeChoiceX11Test);

#include "TandleLargeChoiceX11Test.moc"
