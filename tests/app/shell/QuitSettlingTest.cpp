#include "tandle/shell/QuitSettling.h"
#include "app/monitor/MonitorFixture.h"
#include "support/QtTestRegistry.h"

#include <QTest>

#include <fstream>

using namespace tandle;
using namespace tandle::test;

namespace {

// Every wait is bounded: the quit looks on the Qt event loop, in real time.
constexpr int quitPatience = 5000;

// The quit beside a real store and monitor whose queues move only when the test says so, so
// that a copy of many files stays under way for as long as the test needs.
struct QuitFixture : MonitorFixture {
    int quits = 0;
    std::vector<std::size_t> told;
    QuitSettling quitting{
        {[this] { ++quits; }, [this](std::size_t left) { told.push_back(left); }}};

    // A copy of `count` files from the file manager, its first slice shown.
    void copyFiles(int count) {
        std::filesystem::create_directories(dir / "copied");
        std::vector<std::filesystem::path> paths;
        for (int i = 0; i < count; ++i) {
            paths.push_back(dir / "copied" / ("снимок " + std::to_string(i) + ".png"));
            std::ofstream(paths.back()) << i;
        }
        store.addFilesInBackground(paths, "org.gnome.Nautilus", "Files");
        nextSlice();
    }
    // One slice written and shown, and the next handed to the background.
    void nextSlice() {
        executor.runBackground();
        executor.runOneMain();
        executor.runOneMain();
    }
};

} // namespace

class QuitSettlingTest : public QObject {
    Q_OBJECT

private slots:
    // While a quit waits for a copy of many files, it says how many are left, and quits once the
    // last one is in.
    void quitWaitsForTheCopyAndSaysHowManyFilesAreLeft() {
        QuitFixture f;
        f.copyFiles(450);
        f.quitting.request(QStringLiteral("SIGTERM"), f.monitor.get(), &f.store);
        QVERIFY(f.quitting.isWaiting());
        QTRY_COMPARE_WITH_TIMEOUT(f.told, std::vector<std::size_t>{350}, quitPatience);
        f.nextSlice();
        QTRY_COMPARE_WITH_TIMEOUT(f.told.back(), std::size_t{250}, quitPatience);
        QCOMPARE(f.quits, 0);
        while (f.store.isRecordingFiles())
            f.nextSlice();
        QTRY_COMPARE_WITH_TIMEOUT(f.quits, 1, quitPatience);
        QCOMPARE(f.told.back(), std::size_t{0});
        QVERIFY(!f.quitting.isWaiting());
        QCOMPARE(f.store.count(std::nullopt, ItemCategory::files), 450);
    }

    // Asked again while it waits, by any way of asking, the quit happens at once; the copy is
    // left as far as it got (the store tells of the rest at its end).
    void secondRequestDuringTheWaitQuitsAtOnce() {
        QuitFixture f;
        f.copyFiles(450);
        f.quitting.request(QStringLiteral("SIGTERM"), f.monitor.get(), &f.store);
        QTRY_VERIFY_WITH_TIMEOUT(!f.told.empty(), quitPatience);
        f.quitting.request(QStringLiteral("Quit from the tray"), f.monitor.get(), &f.store);
        QCOMPARE(f.quits, 1);
        QCOMPARE(f.told.back(), std::size_t{0});
        QVERIFY(!f.quitting.isWaiting());
        QVERIFY(f.store.isRecordingFiles());
    }

    // A copy made just before the quit whose notice has not come yet (a busy machine delays it)
    // is read and kept before the quit, not lost to the race with its notice.
    void copyNotYetAnnouncedIsReadBeforeTheQuit() {
        QuitFixture f;
        f.monitor->start();
        const QString text = QStringLiteral("copied as the session ends · آخر");
        f.clipboard.simulateUnannouncedCopy(MonitorFixture::text(text));
        f.quitting.request(QStringLiteral("SIGTERM"), f.monitor.get(), &f.store);
        QCOMPARE(f.clipboard.pendingReads(), std::size_t{1});
        QCOMPARE(f.quits, 0);
        f.clipboard.answerReads();
        f.executor.drain();
        QTRY_COMPARE_WITH_TIMEOUT(f.quits, 1, quitPatience);
        QCOMPARE(f.store.items.get().size(), std::size_t{1});
        QCOMPARE(f.store.items.get().front().text, std::optional(text.toStdString()));
    }

    // A change counted while nothing is being read, during a wait for something else (it came
    // between two readings, or was heard only then): the wait reads it before the quit.
    void changeCountedDuringTheWaitIsReadBeforeTheQuit() {
        QuitFixture f;
        f.monitor->start();
        f.copyFiles(250);
        f.quitting.request(QStringLiteral("SIGTERM"), f.monitor.get(), &f.store);
        const QString text = QStringLiteral("copied while the quit waits · 待つ");
        // Counted, and nothing has looked at it yet.
        f.clipboard.contents = MonitorFixture::text(text);
        ++f.clipboard.count;
        QTRY_COMPARE_WITH_TIMEOUT(f.clipboard.pendingReads(), std::size_t{1}, quitPatience);
        f.clipboard.answerReads();
        while (f.store.isRecordingFiles())
            f.nextSlice();
        f.executor.drain();
        QTRY_COMPARE_WITH_TIMEOUT(f.quits, 1, quitPatience);
        QCOMPARE(f.store.items.get().front().text, std::optional(text.toStdString()));
    }

    void copyStillReadAtTheQuitIsToldAtTheNextStart_data() {
        QTest::addColumn<bool>("askedAgain");
        QTest::newRow("the wait's limit passes") << false;
        QTest::newRow("a second quit") << true;
    }

    // The quit ends while a copy is still being read (its owner sends a very large copy slowly
    // past the wait's limit, or the user asks again): the copy is lost with the process, and the
    // next start says so.
    void copyStillReadAtTheQuitIsToldAtTheNextStart() {
        QFETCH(bool, askedAgain);
        QuitFixture f;
        QuitSettling quitting({[&f] { ++f.quits; }, {}}, std::chrono::milliseconds(200));
        f.monitor->start();
        f.clipboard.simulateUnannouncedCopy(MonitorFixture::text(QStringLiteral("never read")));
        quitting.request(QStringLiteral("SIGTERM"), f.monitor.get(), &f.store);
        QCOMPARE(f.clipboard.pendingReads(), std::size_t{1});
        if (askedAgain)
            quitting.request(QStringLiteral("SIGINT"), f.monitor.get(), &f.store);
        QTRY_COMPARE_WITH_TIMEOUT(f.quits, 1, quitPatience);
        f.store.close();

        std::vector<std::string> notices;
        auto next = f.reopenStore();
        next->setStorageNoticeHandler(
            [&notices](const StorageNotice& notice) { notices.push_back(notice.text()); });
        QCOMPARE(notices.size(), std::size_t{1});
        QVERIFY2(notices.front().starts_with(
                     "Tandle was quit before one change to the history could be saved"),
                 notices.front().c_str());
        QVERIFY(next->items.get().empty());
    }

    // The log says the quit waits only when a copy is under way.
    void theLogSaysTheWaitOnlyWhenACopyIsUnderWay_data() {
        QTest::addColumn<QString>("underWay");
        QTest::addColumn<QString>("logged");
        QTest::newRow("nothing") << "nothing"
                                 << "SIGTERM: quitting";
        QTest::newRow("a copy of many files")
            << "files"
            << "SIGTERM: quitting once the copy under way is saved";
        QTest::newRow("a copy not yet announced")
            << "unannounced"
            << "SIGTERM: quitting once the copy under way is saved";
    }
    void theLogSaysTheWaitOnlyWhenACopyIsUnderWay() {
        QFETCH(QString, underWay);
        QFETCH(QString, logged);
        QuitFixture f;
        f.monitor->start();
        if (underWay == "files")
            f.copyFiles(450);
        else if (underWay == "unannounced")
            f.clipboard.simulateUnannouncedCopy(MonitorFixture::text(QStringLiteral("last")));
        QTest::ignoreMessage(QtWarningMsg, qPrintable(logged));
        f.quitting.request(QStringLiteral("SIGTERM"), f.monitor.get(), &f.store);
        QCOMPARE(f.quitting.isWaiting(), underWay != "nothing");
        QTRY_COMPARE_WITH_TIMEOUT(f.quits, underWay == "nothing" ? 1 : 0, quitPatience);
    }

    void quitWithNothingToWaitForHappensAtOnce() {
        QuitFixture f;
        f.quitting.request(QStringLiteral("Quit from a panel"), nullptr, nullptr);
        QCOMPARE(f.quits, 1);
        QVERIFY(f.told.empty());
    }

    void savingSaysTheNumberOfFiles() {
        QCOMPARE(QuitSettling::savingText(1),
                 QStringLiteral("Saving 1 copied file before quitting…"));
        QCOMPARE(QuitSettling::savingText(4900),
                 QStringLiteral("Saving 4900 copied files before quitting…"));
    }
};

TANDLE_QTEST_MAIN(QuitSettlingTest);

#include "QuitSettlingTest.moc"
