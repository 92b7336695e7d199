#include "core/store/HistoryStore.h"
#include "support/PanelComposition.h"
#include "support/QtTestRegistry.h"
#include "tandle/annotation/ImageAnnotatorView.h"
#include "tandle/annotation/ImageAnnotatorWindowController.h"
#include "tandle/presentation/PopoverPanel.h"
#include "tandle/preview/QuickLookPanel.h"
#include "tandle/preview/QuickLookWindowController.h"
#include "tandle/preview/TextEditorWindowController.h"
#include "tandle/shell/PanelPresenter.h"
#include "tandle/toast/ToastPresenter.h"

#include <QBuffer>
#include <QTest>

#include <algorithm>
#include <fstream>

using namespace tandle;
using namespace tandle::test;

namespace {

// The panels as the program builds them, on a history in a temp folder: the popover reaches
// the preview through the real item services.
struct CompositionFixture : PanelComposition {

    CompositionFixture() {
        environment.store.addText("older note", std::string("org.example.a"), std::string("A"));
        clock.advance(1);
        environment.store.addText("newest note", std::string("org.example.b"), std::string("B"));
        executor.drain();
        // The delegate's focus rules would hide the popover when the preview takes the keys.
        compose();
    }
    PopoverPanel& showPopover() {
        runtime->presenter().togglePanel(false);
        settle();
        return *runtime->presenter().panel();
    }
    void key(PopoverPanel& panel, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(panel.windowHandle(), key, modifiers);
        settle();
    }
    const ClipboardItem& newest() { return environment.store.items.get().front(); }
    // A file where the images folder should be: copied images are held in memory.
    void refuseImages() {
        const auto images = environment.store.rootDirectory() / "images";
        std::filesystem::remove_all(images);
        std::ofstream(images) << "not a folder";
    }
    ClipboardItem holdImage(QSize size) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkMagenta);
        QByteArray png;
        QBuffer buffer(&png);
        const bool encoded = buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG");
        clock.advance(1);
        environment.store.addImageInBackground(
            encoded ? ImageData(png.begin(), png.end()) : ImageData(),
            std::string("org.example.paint"), std::string("Paint"), std::nullopt, std::nullopt);
        executor.drain();
        return newest();
    }
    bool listed(const ClipboardItem& item) {
        const auto& items = environment.store.items.get();
        return std::any_of(items.begin(), items.end(),
                           [&item](const ClipboardItem& i) { return i.id == item.id; });
    }
};

} // namespace

class PreviewCompositionTest : public QObject {
    Q_OBJECT

private slots:
    void spaceInThePopoverOpensAndClosesTheRealPreviewBesideIt() {
        CompositionFixture f;
        PopoverPanel& popover = f.showPopover();
        QVERIFY(QTest::qWaitForWindowActive(&popover));
        QuickLookWindowController& preview = f.runtime->preview();
        f.key(popover, Qt::Key_Space);
        QVERIFY(preview.isVisible());
        QVERIFY(preview.window()->isVisible());
        QCOMPARE(preview.currentItemID(), std::optional(f.newest().id));
        QCOMPARE(f.runtime->previewWindow(), static_cast<QWidget*>(preview.window()));
        // Beside the popover, top edges level (the small offscreen screen leaves no room at
        // its sides, so the clamp may pull it over the popover).
        QCOMPARE(preview.window()->frameGeometry().top(), popover.frameGeometry().top());
        f.key(popover, Qt::Key_Space);
        QVERIFY(!preview.isVisible());
    }

    // An image the images folder refused waits in memory for its file: Space previews it from
    // its bytes, the preview follows the highlight onto it, and its row stays.
    void spaceOnAHeldImageOpensItsPictureAndKeepsTheRow() {
        CompositionFixture f;
        f.refuseImages();
        const ClipboardItem older = f.holdImage({48, 30});
        const ClipboardItem newer = f.holdImage({64, 40});
        QVERIFY(f.environment.store.heldImage(newer.id));
        PopoverPanel& popover = f.showPopover();
        QVERIFY(QTest::qWaitForWindowActive(&popover));
        QuickLookWindowController& preview = f.runtime->preview();

        f.key(popover, Qt::Key_Space);
        QVERIFY(preview.isVisible());
        QCOMPARE(preview.currentItemID(), std::optional(newer.id));
        QCOMPARE(preview.viewModel().loadedImage.get().size(), QSize(64, 40));
        QVERIFY(!preview.viewModel().imageUnavailable.get());
        f.key(popover, Qt::Key_Down); // the highlight lands on the newest row
        f.key(popover, Qt::Key_Down);
        QVERIFY(preview.isVisible());
        QCOMPARE(preview.currentItemID(), std::optional(older.id));
        QCOMPARE(preview.viewModel().loadedImage.get().size(), QSize(48, 30));
        QVERIFY(f.listed(newer) && f.listed(older));
        QCOMPARE(f.environment.store.pendingImageCount(), std::size_t(2));
    }

    // Choosing a held image puts its bytes on the clipboard; annotating opens them.
    void aHeldImageIsCopiedAndAnnotatedFromItsBytes() {
        CompositionFixture f;
        f.refuseImages();
        const ClipboardItem held = f.holdImage({64, 40});
        const auto bytes = f.environment.store.heldImage(held.id);
        QVERIFY(bytes);
        auto& clipboard = static_cast<FakeClipboard&>(f.environment.pasteboard());
        PopoverPanel& popover = f.showPopover();
        QVERIFY(QTest::qWaitForWindowActive(&popover));
        f.key(popover, Qt::Key_Return);
        QVERIFY(!clipboard.record.empty() && clipboard.record.back());
        const ClipboardWrite& written = *clipboard.record.back();
        QCOMPARE(written.png, QByteArray(reinterpret_cast<const char*>(bytes->data()),
                                         qsizetype(bytes->size())));
        QVERIFY(written.makeTiff && !written.makeTiff().isEmpty());
        QVERIFY(written.fileUrls.isEmpty()); // no file to name yet

        PopoverPanel& again = f.showPopover();
        QVERIFY(QTest::qWaitForWindowActive(&again));
        f.key(again, Qt::Key_E, Qt::ControlModifier);
        ImageAnnotatorWindowController& annotator = f.runtime->annotator();
        QVERIFY(annotator.view());
        QCOMPARE(annotator.view()->currentImage().size(), QSize(64, 40));
        QVERIFY(f.listed(held));
    }

    // The preview's link card fetches through the cache the program hands the panels.
    void aPreviewedLinkIsFetchedThroughTheProgramsLinkCache() {
        CompositionFixture f;
        f.environment.store.addText("https://example.org/shared", std::string("org.example.c"),
                                    std::string("C"));
        f.executor.drain();
        PopoverPanel& popover = f.showPopover();
        QVERIFY(QTest::qWaitForWindowActive(&popover));
        f.key(popover, Qt::Key_Space);
        QVERIFY(f.runtime->preview().isVisible());
        QCOMPARE(f.fetcher.requested, QStringList{"https://example.org/shared"});
        QVERIFY(f.fetcher.answer("https://example.org/shared",
                                 FetchedLinkMetadata{QStringLiteral("Shared page"),
                                                     QStringLiteral("https://example.org/shared"),
                                                     {},
                                                     {}}));
        QCOMPARE(f.linkPreviews.cachedMetadata("https://example.org/shared")->title,
                 std::optional(QStringLiteral("Shared page")));
    }

    void theEditCommandOpensThePreviewInDirectEditModeAndHidingClosesIt() {
        CompositionFixture f;
        PopoverPanel& popover = f.showPopover();
        QVERIFY(QTest::qWaitForWindowActive(&popover));
        QuickLookWindowController& preview = f.runtime->preview();
        f.key(popover, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(preview.isVisible());
        QVERIFY(preview.viewModel().isEditing.get());
        QVERIFY(preview.viewModel().isDirectEditMode.get());
        QCOMPARE(preview.viewModel().editText.get(), std::string("newest note"));
        preview.viewModel().editText.set("newest note, edited");
        preview.viewModel().saveEdits();
        QVERIFY(!preview.isVisible());
        QCOMPARE(f.environment.store.item(f.newest().id)->text,
                 std::optional<std::string>("newest note, edited"));
        // Hiding the panels closes an editing preview through the text editor's close.
        f.key(popover, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(preview.isVisible());
        f.runtime->presenter().hidePanels(false);
        QVERIFY(!preview.isVisible());
        QVERIFY(!f.runtime->textEditor().isVisible());
    }
};

TANDLE_QTEST_MAIN(PreviewCompositionTest);
#include "PreviewCompositionTest.moc"
