/*
 * Checks that the image plugin warm-up succeeds on four threads at once while the main thread
 * reads a PNG written just before, and once more after they have ended.
 */
#include "tandle/platform/ImagePluginWarmUp.h"
#include "support/QtTestRegistry.h"
#include "support/TempDir.h"

#include <QImage>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace tandle;

class ImagePluginWarmUpTest : public QObject {
    Q_OBJECT

private slots:
    // The warm-up runs on pool threads while the main thread reads images of its own.
    void decodesOnSeveralThreadsWhileTheMainThreadReadsAFile() {
        test::TempDir dir;
        const QString path = QString::fromStdString((dir.path() / "swatch.png").string());
        QImage written(3, 2, QImage::Format_ARGB32);
        // Both PNG and ARGB32 keep colour apart from alpha, so this half-clear colour comes back
        // exactly.
        written.fill(QColor(10, 120, 240, 200));
        QVERIFY(written.save(path));

        std::atomic<int> decoded{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i)
            threads.emplace_back([&decoded] {
                if (warmUpImagePlugins())
                    ++decoded;
            });
        const QImage read(path);
        // Joined before any check: a failing QCOMPARE returns from the test, and destroying a
        // thread not yet joined ends the program.
        for (std::thread& thread : threads)
            thread.join();

        QCOMPARE(decoded.load(), 4);
        QCOMPARE(read.size(), QSize(3, 2));
        QCOMPARE(read.pixelColor(2, 1), QColor(10, 120, 240, 200));
        QVERIFY(warmUpImagePlugins());
    }
};

TANDLE_QTEST_MAIN(ImagePluginWarmUpTest);
#include "ImagePluginWarmUpTest.moc"
