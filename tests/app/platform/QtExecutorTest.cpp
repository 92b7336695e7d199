#include "tandle/platform/QtExecutor.h"
#include "support/QtTestRegistry.h"

#include <QCoreApplication>
#include <QImage>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace tandle;

namespace {

std::mutex capturedMutex;
QStringList* captured = nullptr;

void capture(QtMsgType, const QMessageLogContext&, const QString& message) {
    std::lock_guard lock(capturedMutex);
    if (captured)
        captured->append(message);
}

// What the program logs while `work` runs.
QStringList loggedDuring(const std::function<void()>& work) {
    QStringList log;
    {
        std::lock_guard lock(capturedMutex);
        captured = &log;
    }
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    work();
    qInstallMessageHandler(previous);
    std::lock_guard lock(capturedMutex);
    captured = nullptr;
    return log;
}

} // namespace

class QtExecutorTest : public QObject {
    Q_OBJECT
private slots:
    void backgroundWorkHandsResultBackToMainThread() {
        QtExecutor executor(this);
        QThread* mainThread = QThread::currentThread();
        std::atomic<bool> ranOffMain{false};
        QThread* resultThread = nullptr;
        executor.runInBackground(TaskPriority::utility, [&] {
            ranOffMain = QThread::currentThread() != mainThread;
            executor.postMain([&] { resultThread = QThread::currentThread(); });
        });
        QTRY_VERIFY(resultThread != nullptr);
        QVERIFY(ranOffMain);
        QCOMPARE(resultThread, mainThread);
    }

    // Long background jobs that hold every thread of the global pool (a search index build, an
    // integrity check) do not hold back a read the user waits for.
    void userInitiatedWorkDoesNotQueueBehindBackgroundJobs() {
        QtExecutor executor(this);
        QSemaphore release;
        const int threads = QThreadPool::globalInstance()->maxThreadCount();
        for (int i = 0; i < threads + 1; ++i)
            executor.runInBackground(TaskPriority::background, [&release] { release.acquire(); });
        std::atomic<bool> ran{false};
        executor.runInBackground(TaskPriority::userInitiated, [&ran] { ran = true; });
        const bool answered = QTest::qWaitFor([&ran] { return ran.load(); });
        release.release(threads + 1);
        executor.waitForBackgroundWork();
        QVERIFY(answered);
        QVERIFY(ran);
    }

    void mainTasksRunInPostOrderAndDelayedOnesLater() {
        QtExecutor executor(this);
        QString log;
        executor.postMainAfter(0.05, [&] { log += "c"; });
        executor.postMain([&] { log += "a"; });
        executor.postMain([&] { log += "b"; });
        QVERIFY(log.isEmpty());
        QTRY_COMPARE(log, QString("abc"));
    }

    // Qt GUI scales and converts a large image on the main thread in pieces on Qt's global pool,
    // and waits for them: background work that fills that pool (a long write, tasks waiting for
    // the history) would stall the main thread for as long.
    void busyBackgroundWorkLeavesQtsImageWorkFree() {
        QtExecutor executor(this);
        std::mutex mutex;
        std::condition_variable changed;
        int started = 0;
        bool release = false;
        const int busy =
            std::max(QThreadPool::globalInstance()->maxThreadCount(), QThread::idealThreadCount());
        for (int i = 0; i < busy; ++i)
            executor.runInBackground(TaskPriority::utility, [&] {
                std::unique_lock lock(mutex);
                ++started;
                changed.notify_all();
                changed.wait(lock, [&] { return release; });
            });
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return started == busy; });
        }
        // Lets the busy tasks go if the main thread is stuck behind them, so that a fault fails
        // the test instead of hanging it.
        bool rescued = false;
        std::thread watchdog([&] {
            std::unique_lock lock(mutex);
            if (!changed.wait_for(lock, std::chrono::seconds(30), [&] { return release; })) {
                rescued = true;
                release = true;
                changed.notify_all();
            }
        });
        QImage image(1024, 1024, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red);
        const QImage scaled =
            image.scaled(500, 500, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        {
            std::lock_guard lock(mutex);
            release = true;
        }
        changed.notify_all();
        watchdog.join();
        executor.waitForBackgroundWork();
        QVERIFY(!rescued);
        QCOMPARE(scaled.pixelColor(250, 250), QColor(Qt::red));
    }

    void waitForBackgroundWorkReturnsOnceEveryTaskHasRun() {
        QtExecutor executor(this);
        std::atomic<int> ran{0};
        for (int i = 0; i < 3 * QThread::idealThreadCount(); ++i)
            executor.runInBackground(TaskPriority::background, [&ran] { ++ran; });
        executor.waitForBackgroundWork();
        QCOMPARE(ran.load(), 3 * QThread::idealThreadCount());
    }

    // At the end, work run for an answer stops at its next piece when under way and is dropped
    // when not begun, while work that keeps the user's data is waited for whole; the log says
    // by name what is stopped and what is waited for.
    void endStopsWorkForAnAnswerAndWaitsForTheRest() {
        QtExecutor executor(this);
        std::mutex mutex;
        std::condition_variable changed;
        int begun = 0;
        // Pieces of a long read: each asks whether the end has begun; a deadline keeps a fault
        // from hanging the test.
        const auto readUntilTheEnd = [&executor] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!executor.isEnding() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return executor.isEnding();
        };
        const int reads = std::max(2, QThread::idealThreadCount()); // the pool's threads
        std::atomic<int> sawTheEnd{0};
        for (int i = 0; i < reads; ++i)
            executor.runForAnswer(TaskPriority::userInitiated, "the read of a large text", [&] {
                {
                    std::lock_guard lock(mutex);
                    ++begun;
                }
                changed.notify_all();
                sawTheEnd += readUntilTheEnd() ? 1 : 0;
            });
        bool allBegun = false;
        {
            std::unique_lock lock(mutex);
            allBegun =
                changed.wait_for(lock, std::chrono::seconds(20), [&] { return begun == reads; });
        }
        // Queued behind the reads, so not begun when the end comes.
        std::atomic<bool> lateReadRan{false};
        executor.runForAnswer(TaskPriority::userInitiated, "the read of a large text",
                              [&lateReadRan] { lateReadRan = true; });
        // A history write still under way at the end, and one queued behind it.
        std::atomic<int> written{0};
        executor.runOnWriter([&] {
            readUntilTheEnd();
            ++written;
        });
        executor.runOnWriter([&written] { ++written; });

        const QStringList log = loggedDuring([&executor] {
            executor.beginEnding();
            executor.waitForBackgroundWork();
        });
        QVERIFY(allBegun);
        QCOMPARE(sawTheEnd.load(), reads);
        QVERIFY(!lateReadRan);
        QCOMPARE(written.load(), 2);
        const QString said = log.join('\n');
        QVERIFY2(log.contains(QStringLiteral("Waiting for a history write (2 of them) to end")),
                 qPrintable(said));
        QVERIFY2(log.contains(
                     QStringLiteral("Stopping the read of a large text (%1 of them)").arg(reads)),
                 qPrintable(said));
        QCOMPARE(log.size(), 3); // and how long it took
        QVERIFY(log.last().startsWith(QStringLiteral("The background tasks ended after ")));
    }

    // Nothing owed: the end says nothing.
    void endWithNothingOwedSaysNothing() {
        QtExecutor executor(this);
        executor.runInBackground(TaskPriority::utility, [] {});
        executor.runForAnswer(TaskPriority::userInitiated, "the read of a large text", [] {});
        executor.waitForBackgroundWork(); // both have run
        executor.beginEnding();
        QVERIFY(loggedDuring([&executor] { executor.waitForBackgroundWork(); }).isEmpty());
    }

    void tasksPostedAfterContextIsGoneAreDropped() {
        auto* context = new QObject;
        QtExecutor executor(context);
        delete context;
        bool ran = false;
        executor.postMain([&] { ran = true; });
        QCoreApplication::processEvents();
        QVERIFY(!ran);
    }
};

TANDLE_QTEST_GUILESS_MAIN(QtExecutorTest);
#include "QtExecutorTest.moc"
