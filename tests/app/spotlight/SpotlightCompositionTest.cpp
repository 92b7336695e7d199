#include "support/PanelComposition.h"
#include "support/QtTestRegistry.h"
#include "tandle/annotation/ImageAnnotatorWindowController.h"
#include "tandle/presentation/LazyTextView.h"
#include "tandle/presentation/PopoverPanel.h"
#include "tandle/preview/QuickLookWindowController.h"
#include "tandle/shell/PanelPresenter.h"
#include "tandle/spotlight/SpotlightDetailsLine.h"
#include "tandle/spotlight/SpotlightHUDModel.h"
#include "tandle/spotlight/SpotlightHUDView.h"
#include "tandle/spotlight/SpotlightImageInspectorView.h"
#include "tandle/spotlight/SpotlightPreviewPane.h"
#include "tandle/spotlight/SpotlightResultModel.h"
#include "tandle/toast/ToastPresenter.h"

#include <QBuffer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace tandle;
using namespace tandle::test;

namespace {

// The spotlight panel as the program builds it, on a history in a temp folder.
struct SpotlightComposition : PanelComposition {
    int settingsOpened = 0;

    SpotlightComposition() {
        defaults->set(QStringLiteral("displayStyle"), QStringLiteral("spotlight"));
        environment.store.addText("older note", std::string("org.example.a"), std::string("A"));
        clock.advance(1);
        environment.store.addText("newest note", std::string("org.example.b"), std::string("B"));
        executor.drain();
        PanelRuntimeHooks hooks = quietPanelHooks();
        hooks.openSettings = [this] { ++settingsOpened; };
        compose(std::move(hooks));
    }
    SpotlightHUDView* show() {
        runtime->presenter().togglePanel(false);
        settle();
        PopoverPanel* panel = runtime->presenter().spotlightPanel();
        return panel ? panel->findChild<SpotlightHUDView*>() : nullptr;
    }
    // A 64 × 48 picture recorded without a stored size, newest.
    ClipboardItem addPicture() {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        clock.advance(1);
        environment.store.addImage(ImageData(png.begin(), png.end()),
                                   std::string("org.example.shot"), std::string("Shot"),
                                   std::nullopt, std::nullopt);
        executor.drain();
        return environment.store.items.get().front();
    }
    bool panelShown() {
        PopoverPanel* panel = runtime->presenter().spotlightPanel();
        return panel && panel->isVisible();
    }
    // The inspector of the newest row, its picture loaded.
    SpotlightImageInspectorView* inspector() {
        SpotlightHUDView* view = show();
        if (!view)
            return nullptr;
        runtime->spotlightModel()->update([](SpotlightHUDState& s) { s.selectedIndex = 0; });
        executor.drain();
        settle();
        return view->previewPane().imageInspector();
    }
};

} // namespace

// The shipped composition: the spotlight's list shows the history and its settings button
// reaches the shell's settings hook.
class SpotlightCompositionTest : public QObject {
    Q_OBJECT

private slots:
    void theShippedPanelListsTheHistoryAndOpensSettings() {
        SpotlightComposition f;
        SpotlightHUDView* view = f.show();
        QVERIFY(view);
        QCOMPARE(view->resultList().resultModel().rowCount(), 2);
        QCOMPARE(view->resultList().resultModel().data(view->resultList().resultModel().index(0),
                                                       Qt::DisplayRole),
                 QVariant(QStringLiteral("newest note")));
        QTest::mouseClick(&view->settingsButton(), Qt::LeftButton);
        QCOMPARE(f.settingsOpened, 1);
    }

    // A query, then Escape twice at once, as the window system reads them: the second press
    // comes as a repeat of the first. The first empties the query, the second closes the panel.
    void escapeTwiceAtOnceClosesThePanel() {
        SpotlightComposition f;
        QVERIFY(f.show());
        PopoverPanel* panel = f.runtime->presenter().spotlightPanel();
        QVERIFY(QTest::qWaitForWindowActive(panel));
        QWindow* window = panel->windowHandle();
        for (const QChar c : QStringLiteral("note"))
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
        f.settle();
        QCOMPARE(f.runtime->spotlightModel()->state().searchQuery, std::string("note"));
        const auto key = [window](QEvent::Type type, bool repeat) {
            qt_handleKeyEvent(window, type, Qt::Key_Escape, Qt::NoModifier, QString(), repeat);
        };
        key(QEvent::KeyPress, false);
        key(QEvent::KeyRelease, true);
        key(QEvent::KeyPress, true);
        key(QEvent::KeyRelease, false);
        f.settle();
        QCOMPARE(f.runtime->spotlightModel()->state().searchQuery, std::string());
        QVERIFY(!f.panelShown());
    }

    // The image inspector on the shipped services: the picture from the shared thumbnails with
    // its real size, Quick Look toggling the one preview window beside the open panel, and
    // annotate reading the file afresh.
    void theShippedImageInspector() {
        SpotlightComposition f;
        const ClipboardItem shot = f.addPicture();
        SpotlightImageInspectorView* inspector = f.inspector();
        QVERIFY(inspector);
        QCOMPARE(inspector->loadedImage().size(), QSize(64, 48));
        QCOMPARE(inspector->pixelSizeLabel().text(), QStringLiteral("64 × 48 px"));

        QTest::mouseClick(&inspector->quickLookButton(), Qt::LeftButton);
        f.settle();
        QVERIFY(f.runtime->preview().isVisible());
        QCOMPARE(f.runtime->preview().currentItemID(), std::optional(shot.id));
        QVERIFY(f.panelShown());
        QTest::mouseClick(&inspector->quickLookButton(), Qt::LeftButton);
        f.settle();
        QVERIFY(!f.runtime->preview().isVisible());
        QVERIFY(f.panelShown());

        QTest::mouseClick(&inspector->annotateButton(), Qt::LeftButton);
        f.settle();
        QVERIFY(!f.panelShown());
        QVERIFY(f.runtime->annotator().window());
        QVERIFY(f.runtime->annotator().window()->isVisible());
    }

    // A long JSON recorded in the history file is listed by its beginning; the shipped pane
    // reads it whole off the main thread, shows it to its real end and counts all of it.
    void theShippedPaneShowsALongTextWhole() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        SpotlightComposition f;
        std::string json = "[";
        for (int i = 0; i < 2000; ++i)
            json += "{\"id\": " + std::to_string(i) + ", \"ok\": true},";
        json += "{\"id\": \"last\"}]";
        f.clock.advance(1);
        f.environment.store.addText(json, std::string("org.example.editor"), std::string("Editor"));
        f.executor.drain();
        SpotlightHUDView* view = f.show();
        QVERIFY(view);
        f.runtime->spotlightModel()->update([](SpotlightHUDState& s) { s.selectedIndex = 0; });
        QVERIFY(f.runtime->spotlightModel()->selectedItem()->isTextTruncated);
        for (int i = 0; i < 3; ++i) {
            f.executor.drain();
            QCoreApplication::processEvents();
        }
        auto* body = view->previewPane().findChild<LazyTextView*>(QStringLiteral("textBody"));
        QVERIFY(body);
        QCOMPARE(body->text().size(), qsizetype(json.size()));
        QVERIFY(body->text().endsWith(QStringLiteral("{\"id\": \"last\"}]")));
        auto* badge = view->previewPane().findChild<QLabel*>(QStringLiteral("syntaxBadge"));
        QVERIFY(badge);
        QCOMPARE(badge->text(), QStringLiteral("JSON"));
        const QString counted = QLocale().toString(qlonglong(json.size())) + " chars";
        QVERIFY2(view->previewPane().summary().text().startsWith(counted),
                 qPrintable(view->previewPane().summary().text()));
    }

    void annotatingAVanishedPictureClosesThePanelAndOpensNothing() {
        SpotlightComposition f;
        const ClipboardItem shot = f.addPicture();
        SpotlightImageInspectorView* inspector = f.inspector();
        QVERIFY(inspector);
        std::filesystem::remove(*f.environment.store.imageURL(shot));
        QTest::mouseClick(&inspector->annotateButton(), Qt::LeftButton);
        f.settle();
        QVERIFY(!f.panelShown());
        QVERIFY(!f.runtime->annotator().window() || !f.runtime->annotator().window()->isVisible());
    }
};

TANDLE_QTEST_MAIN(SpotlightCompositionTest);
#include "SpotlightCompositionTest.moc"
