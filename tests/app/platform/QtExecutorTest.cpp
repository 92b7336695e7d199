#include "tandle/platform/QtExecutor.h"
#include "support/QtTestRegistry.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>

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
        executor.waitForBackground();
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
