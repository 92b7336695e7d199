#include "support/ProgramFixture.h"
#include "support/QtTestRegistry.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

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
        QCOMPARE(frame.size(), QSize(390, 209));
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

    // Left on a category that shows nothing, the list is drawn again at the next showing: the
    // same rows as before, not an empty area under a footer that counts them.
    void showingAfterAnEmptyCategoryDrawsTheRows() {
        const std::optional<QString> panel = summon();
        QVERIFY(panel);
        const QRect frame = windowFrame(*panel);
        const QRect rows(frame.left() + 5, frame.top() + 40, frame.width() - 10, 100);
        auto grab = [&rows] {
            return QGuiApplication::primaryScreen()
                ->grabWindow(0, rows.x(), rows.y(), rows.width(), rows.height())
                .toImage();
        };
        QImage drawn;
        QTRY_VERIFY_WITH_TIMEOUT(!isPlain(drawn = grab()), patience);

        // A query, then Favorites, where nothing is starred: no row at all.
        QVERIFY(xdotool({"type", "--delay", "30", "entry"}));
        QVERIFY(xdotool({"key", "Tab"}));
        QTRY_VERIFY_WITH_TIMEOUT(grab() != drawn, patience);
        QVERIFY(xdotool({"key", "Escape"})); // the query goes
        QVERIFY(xdotool({"key", "Escape"})); // the panel goes
        QTRY_VERIFY_WITH_TIMEOUT(editorInFront(), patience);

        QVERIFY(summon());
        QTRY_COMPARE_WITH_TIMEOUT(grab(), drawn, patience);
        QVERIFY(xdotool({"key", "Escape"}));
        QTRY_VERIFY_WITH_TIMEOUT(editorInFront(), patience);
    }

private:
    // Nothing drawn on it: every pixel the colour of the first.
    static bool isPlain(const QImage& image) {
        if (image.isNull())
            return true;
        const QRgb first = image.pixel(0, 0);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != first)
                    return false;
        return true;
    }
};

static int runTandleCompactX11Test(int argc, char** argv) {
    return runUnderWindowManager<TandleCompactX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(TandleCompactX11Test, runTandleCompactX11Test);

#include "TandleCompactX11Test.moc"
