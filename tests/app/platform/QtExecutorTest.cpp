#include "tandle/platform/QtExecutor.h"
#include "support/QtTestRegistry.h"

#include <QCoreApplication>
#include <QImage>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace tandle;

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
