#include "tandle/platform/QtExecutor.h"
#include "support/QtTestRegistry.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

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
