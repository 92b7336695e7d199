#include "support/FakeAccessibilityTrust.h"
#include "support/FakeClipboard.h"
#include "support/FakeFolderChooser.h"
#include "support/FakeFrontmostApplication.h"
#include "support/FakeLinkFetcher.h"
#include "support/FakeTrash.h"
#include "support/QtTestRegistry.h"
#include "support/QuietPanelHooks.h"
#include "support/SettingsFixture.h"
#include "tandle/annotation/ImageAnnotatorWindowController.h"
#include "tandle/links/WebMetadataCache.h"
#include "tandle/platform/InotifyFolderWatch.h"
#include "tandle/presentation/PopoverPanel.h"
#include "tandle/shell/AppEnvironment.h"
#include "tandle/shell/PanelPresenter.h"
#include "tandle/shell/PanelRuntime.h"
#include "tandle/toast/ToastPresenter.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

using namespace tandle;
using namespace tandle::test;

namespace {

ImageData pngOf(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return ImageData(bytes.begin(), bytes.end());
}

// The panels as the program builds them, on a history in a temp folder whose newest item is a
// picture: the popover reaches the annotation window through the real item services.
struct CompositionFixture : SettingsFixture {
    ToastPresenter toasts{executor};
    FakeAccessibilityTrust trust;
    AppEnvironment environment{AppEnvironment::Options{
        dir / "tandle", executor, clock, *defaults, toasts, std::make_unique<FakeClipboard>(),
        std::make_unique<FakeFrontmostApplication>(), std::make_unique<FakeFolderChooser>(),
        std::make_unique<FakeTrash>(), std::make_unique<InotifyFolderWatch>()}};
    FakeLinkFetcher fetcher;
    WebMetadataCache linkPreviews{{executor, clock, fetcher, QString()}};
    std::unique_ptr<PanelRuntime> runtime;

    CompositionFixture() {
        environment.store.addText("a note", std::string("org.example.a"), std::string("A"));
        clock.advance(1);
        environment.store.addImage(pngOf(320, 200), std::string("org.example.b"), std::string("B"),
                                   std::nullopt, std::string("320×200"));
        executor.drain();
        PanelRuntimeHooks hooks = quietPanelHooks();
        runtime = std::make_unique<PanelRuntime>(*defaults, executor, trust, environment,
                                                 linkPreviews, std::move(hooks));
    }
    void settle() {
        for (int i = 0; i < 3; ++i) {
            executor.runMain();
            QCoreApplication::processEvents();
        }
    }
};

QStringList& loggedLines() {
    static QStringList lines;
    return lines;
}

void keepLine(QtMsgType, const QMessageLogContext&, const QString& message) {
    loggedLines() << message;
}

} // namespace

class AnnotatorCompositionTest : public QObject {
    Q_OBJECT

private slots:
    void thePopoversAnnotateCommandOpensTheRealAnnotationWindow() {
        CompositionFixture f;
        QCOMPARE(f.environment.store.items.get().front().kind, ItemKind::image);
        f.runtime->presenter().togglePanel(false);
        f.settle();
        PopoverPanel& popover = *f.runtime->presenter().panel();
        QVERIFY(QTest::qWaitForWindowActive(&popover));
        loggedLines().clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepLine);
        QTest::keyClick(popover.windowHandle(), Qt::Key_E, Qt::ControlModifier);
        f.settle();
        qInstallMessageHandler(previous);
        for (const QString& line : loggedLines())
            QVERIFY2(!line.contains(QStringLiteral("not available")), qPrintable(line));
        ImageAnnotatorWindowController& annotator = f.runtime->annotator();
        QVERIFY(annotator.window());
        QVERIFY(annotator.window()->isVisible());
        QCOMPARE(annotator.window()->windowTitle(), QStringLiteral("Annotate Screenshot"));
        QVERIFY(annotator.view());
        QCOMPARE(annotator.view()->currentImage().size(), QSize(320, 200));
        QVERIFY(annotator.view()->document().elements().empty());
        // Opening put the history panels away.
        QVERIFY(!popover.isVisible());
    }
};

TANDLE_QTEST_MAIN(AnnotatorCompositionTest);
#include "AnnotatorCompositionTest.moc"
