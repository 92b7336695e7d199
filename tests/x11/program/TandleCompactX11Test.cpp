#include "support/ProgramFixture.h"
#include "support/QtTestRegistry.h"

using namespace tandle::test;

// The whole program under a window manager with "displayStyle" set to "compact": the summon
// shortcut shows the small list beside the pointer, typing filters it, and Return pastes the
// chosen row into the application that was in front.
class TandleCompactX11Test : public ProgramFixture {
    Q_OBJECT

public:
    using ProgramFixture::ProgramFixture;

private slots:
    void initTestCase() {
        QVERIFY2(startProgram({"displayStyle=compact\n", {60, 500}, std::nullopt}),
                 qPrintable(failure_));
    }

    void cleanupTestCase() { QCOMPARE(tandle_.state(), QProcess::Running); }

    void summonShowsTheListAtThePointerAndReturnPastesTheTypedMatch() {
        const QString older = QStringLiteral("older entry אחת");
        const QString newer = QStringLiteral("newer entry 🌱");
        QVERIFY2(copyAndAwait({older, newer}), qPrintable(failure_));
        const QPoint pointer(300, 200);
        QVERIFY(xdotool({"mousemove", QString::number(pointer.x()), QString::number(pointer.y())}));
        const std::optional<QString> panel = summon();
        QVERIFY(panel);
        const QRect frame = windowFrame(*panel);
        QCOMPARE(frame.size(), QSize(390, 226));
        // Below and right of the pointer, 8 points away.
        QVERIFY2(qAbs(frame.left() - (pointer.x() + 8)) <= 2 &&
                     qAbs(frame.top() - (pointer.y() + 8)) <= 2,
                 qPrintable(QStringLiteral("panel at %1,%2").arg(frame.left()).arg(frame.top())));

        // The list has no field: the keys go to its key map, which filters by what is typed.
        QVERIFY(xdotool({"type", "--delay", "30", "older"}));
        QVERIFY(xdotool({"key", "Return"}));
        QTRY_VERIFY_WITH_TIMEOUT(editorInFront(), patience);
        QTRY_COMPARE_WITH_TIMEOUT(editor_.toPlainText(), older, patience);
        QVERIFY(!visibleWindows(tandle_.processId()).contains(*panel));

        // Every showing starts afresh: the query typed last time is gone, so "newer" alone
        // filters the list and its row is pasted after the first.
        QVERIFY(xdotool({"key", "ctrl+b"}));
        QTRY_VERIFY_WITH_TIMEOUT(windowInFrontOf(tandle_.processId()).has_value(), patience);
        QVERIFY(xdotool({"type", "--delay", "30", "newer"}));
        QVERIFY(xdotool({"key", "Return"}));
        QTRY_COMPARE_WITH_TIMEOUT(editor_.toPlainText(), older + newer, patience);
    }
};

static int runTandleCompactX11Test(int argc, char** argv) {
    return runUnderWindowManager<TandleCompactX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(TandleCompactX11Test, runTandleCompactX11Test);

#include "TandleCompactX11Test.moc"
