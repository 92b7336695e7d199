/*
 * Checks the actions that lead out of the preview: opening a link, opening a picture, revealing a
 * file, and the zoom switch of a picture. Each test shows an item, triggers the button or the
 * view's method, and reads what the fixture's workspace recorded, whether the preview is still
 * visible and what was noted in hidden. A link closes the preview, an existing picture or file
 * leaves it open, and a vanished one closes it and removes the item from the history.
 */
#include "app/preview/PreviewFixture.h"
#include "support/QtTestRegistry.h"
#include "tandle/links/WebMetadataCardView.h"
#include "tandle/look/CapsulePill.h"
#include "tandle/preview/QuickLookContentView.h"
#include "tandle/preview/QuickLookFooter.h"
#include "tandle/preview/QuickLookWindowView.h"

#include <QPushButton>
#include <QTest>

using namespace tandle;
using tandle::test::PreviewFixture;

namespace {

// Shows items with an empty copy action, since nothing is copied in these tests.
struct OpenFixture : PreviewFixture {
    QuickLookWindowView& show(const ClipboardItem& item,
                              const std::optional<std::filesystem::path>& image = std::nullopt) {
        preview.showPreview(item, image, nullptr, {});
        settle();
        return *preview.window()->findChild<QuickLookWindowView*>();
    }
    // Looks for the id and not for equal content, so a changed copy of an item still counts as the
    // item it was made from.
    bool inHistory(const Uuid& id) const {
        const std::vector<ClipboardItem>& items = store.items.get();
        return std::any_of(items.begin(), items.end(),
                           [&](const ClipboardItem& item) { return item.id == id; });
    }
};

} // namespace

class QuickLookOpenActionsTest : public QObject {
    Q_OBJECT

private slots:
    // The browser stays in front: the preview and the panels close without bringing the
    // previous application back.
    void theLinkPillOpensTheLinkAndClosesEverything() {
        OpenFixture f;
        // The link sits in the middle of a sentence: only the address may be opened, without the
        // words around it.
        QuickLookWindowView& view = f.show(f.text("docs at https://example.org/guide ok"));
        QTest::mouseClick(view.footer()->linkPill(), Qt::LeftButton);
        QCOMPARE(f.workspace.openedURLs, QList<QUrl>{QUrl("https://example.org/guide")});
        QVERIFY(!f.preview.isVisible());
        QCOMPARE(f.hidden, std::vector<std::string>{"stay"});
        QCOMPARE(view.footer()->linkPill()->toolTip(),
                 QStringLiteral("Open https://example.org/guide"));
    }

    void theLinkCardsOpenButtonDoesTheSame() {
        OpenFixture f;
        QuickLookWindowView& view = f.show(f.text("https://example.org/alone"));
        // A text that is nothing but a link gets the large card; its open action is called
        // directly instead of by a click.
        view.content()->largeCard()->openInBrowser();
        QCOMPARE(f.workspace.openedURLs, QList<QUrl>{QUrl("https://example.org/alone")});
        QVERIFY(!f.preview.isVisible());
        QCOMPARE(f.hidden, std::vector<std::string>{"stay"});
    }

    void openInPreviewOpensThePictureOrForgetsAVanishedOne() {
        OpenFixture f;
        const auto picture = f.pngFile("photo.png", 20, 10);
        ClipboardItem image = PreviewFixture::imageItem(picture.string());
        QuickLookWindowView& view = f.show(image, picture);
        view.footer()->openInPreview()->click();
        QCOMPARE(f.workspace.openedURLs,
                 QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(picture.string()))});
        // Unlike a link, an opened picture leaves the preview and the panels as they were.
        QVERIFY(f.preview.isVisible());
        QVERIFY(f.hidden.empty());

        // The item comes from the store, so that its removal can be seen. The image location is
        // then pointed at a file that was never written, which makes the opening fail.
        const ClipboardItem stored = f.text("stand-in for a screenshot");
        f.show(stored);
        f.model.imageURL.set(f.dir / "gone.png");
        view.openImageFile();
        QVERIFY(!f.preview.isVisible());
        QVERIFY(!f.inHistory(stored.id));
    }

    void openInFileManagerRevealsTheFileOrForgetsAVanishedOne() {
        OpenFixture f;
        // Only the presence of the file matters for revealing it, so a tiny picture under a PDF
        // name will do.
        const auto file = f.pngFile("report.pdf", 1, 1);
        ClipboardItem present = PreviewFixture::fileItem(file.string());
        QuickLookWindowView& view = f.show(present);
        QCOMPARE(view.footer()->openInFinder()->text(), QStringLiteral("Open in File Manager"));
        view.footer()->openInFinder()->click();
        QCOMPARE(f.workspace.selections.size(), 1);
        QCOMPARE(f.workspace.selections.front().path, QString::fromStdString(file.string()));
        QVERIFY(f.preview.isVisible());

        const ClipboardItem stored = f.text("a file that went away");
        // The copy keeps the id of the stored item while its kind and path change, so forgetting
        // the missing file removes the stored record.
        ClipboardItem gone = stored;
        gone.kind = ItemKind::file;
        gone.filePath = (f.dir / "missing.txt").string();
        f.show(gone);
        view.revealFileInFinder();
        QVERIFY(!f.preview.isVisible());
        QVERIFY(!f.inHistory(stored.id));
    }

    void aFileWithoutPathOrSizeShowsNeitherButtonNorPill() {
        OpenFixture f;
        // An item with neither path nor size gives the footer nothing to reveal or to measure, so
        // both controls stay hidden.
        ClipboardItem bare;
        bare.kind = ItemKind::file;
        QuickLookWindowView& view = f.show(bare);
        QVERIFY(!view.footer()->openInFinder()->isVisible());
        QVERIFY(!view.footer()->fileSizePill()->isVisible());
    }

    void theZoomButtonSwitchesBetweenFitAndActualSize() {
        OpenFixture f;
        // Large enough to be reduced when fitted, so that the actual size of 3000 by 1500 can be
        // told from the fitted one.
        const auto big = f.pngFile("big.png", 3000, 1500);
        QuickLookWindowView& view = f.show(PreviewFixture::imageItem(), big);
        CapsulePill* zoom = view.content()->zoomButton();
        // The button names what a click will do, not the present state: "100%" while fitted, "Fit"
        // at actual size.
        QCOMPARE(zoom->text(), QStringLiteral("100%"));
        QCOMPARE(zoom->toolTip(), QStringLiteral("Zoom image to actual size (100%)"));
        QVERIFY(!view.content()->shownImageState()->graphicsEffect());
        QTest::mouseClick(zoom, Qt::LeftButton);
        QVERIFY(f.model.isZoomedToActualSize().get());
        QCOMPARE(f.model.loadedImage.get().size(), QSize(3000, 1500));
        QCOMPARE(zoom->text(), QStringLiteral("Fit"));
        QCOMPARE(zoom->toolTip(), QStringLiteral("Fit image to window"));
        // The picture at its new zoom eases in, then draws as before.
        QVERIFY(view.content()->shownImageState()->graphicsEffect());
        // The effect ends with the animation, so this polls while the event loop runs instead of
        // checking once.
        QTRY_VERIFY(!view.content()->shownImageState()->graphicsEffect());
        QTest::mouseClick(zoom, Qt::LeftButton);
        QCOMPARE(zoom->text(), QStringLiteral("100%"));
        QVERIFY(view.content()->shownImageState()->graphicsEffect());
    }
};

TANDLE_QTEST_MAIN(QuickLookOpenActionsTest);

#include "QuickLookOpenActionsTest.moc"
