/*
 * Draws the spotlight panel in a series of states and writes each one as a PNG. Every entry point
 * builds a SpotlightScene, changes its model or store, then calls save(), which settles the scene,
 * renders the view over a grey desktop and reports whether the file was written. Queued work runs
 * when the code drains or advances the executor, and the scene's clock is moved by hand. Shots
 * that share a scene depend on their order, since each starts from the state the one before left.
 */
#include "GallerySpotlight.h"

#include "GalleryHistory.h"
#include "GalleryLinks.h"
#include "GalleryServices.h"
#include "GalleryUnderWay.h"
#include "GalleryUnsaved.h"
#include "GalleryWindows.h"

#include "core/paste/PasteStack.h"
#include "core/support/ManualExecutor.h"
#include "tandle/links/WebMetadataCache.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/presentation/ItemActions.h"
#include "tandle/presentation/LazyTextView.h"
#include "tandle/spotlight/SpotlightHUDController.h"
#include "tandle/spotlight/SpotlightHUDModel.h"
#include "tandle/spotlight/SpotlightHUDView.h"
#include "tandle/spotlight/SpotlightPreviewPane.h"
#include "tandle/spotlight/SpotlightSearchField.h"
#include "tandle/system/ThumbnailCache.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <string>

namespace tandle::gallery {

namespace {

// Pixels of desktop on each side of the panel: a view of 800 by 500 gives an image of 848 by 548.
constexpr int spotlightMargin = 24;

// Members are built in the order they are declared and destroyed in reverse, and many hold
// references to earlier ones, so the order must stay. The temporary folder comes first and
// outlives the settings and the store kept in it; the view comes last and goes before the model,
// caches and services it uses.
struct SpotlightScene {
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults =
        UserDefaults::openFile(dir.filePath(QStringLiteral("settings.ini")));
    FakeClock clock;
    ManualExecutor executor{&clock};
    HistoryStore store{std::filesystem::path(dir.path().toStdString()) / "history",
                       HistoryStore::noLimit, executor, clock};
    PasteStack pasteStack;
    QuietServices quiet;
    ItemActions actions{store, *defaults, executor,
                        ItemActions::Services{quiet, quiet, quiet, quiet, quiet, quiet}};
    SpotlightHUDModel model{store, pasteStack, *defaults, actions, {}, {}};
    SpotlightHUDController controller{model, store, executor};
    GalleryItems ids;
    ThumbnailCache thumbnails;
    PreparedLinkFetcher fetcher{executor};
    WebMetadataCache links{{executor, clock, fetcher, QString()}};
    QuietWorkspace workspace;
    std::unique_ptr<SpotlightHUDView> view;

    explicit SpotlightScene(const QString& theme, bool filled = true) {
        defaults->set("appTheme", theme);
        if (filled)
            ids = fillHistory(store, clock, std::filesystem::path(dir.path().toStdString()));
        quiet.missing.insert(ids.missingFile);
        executor.drain();
        SpotlightResultList::Sources sources;
        // The view's present is 30 seconds ahead of the scene's clock and follows it, as the clock
        // is read at each call.
        sources.now = [this] { return clock.now().addingSeconds(30); };
        view = std::make_unique<SpotlightHUDView>(model, controller, thumbnails, sources);
        view->setLinkServices(links, workspace);
        view->move(40, 40);
        view->show();
        settle();
    }
    // Executor work can post Qt events and Qt events can queue executor work, so the two are run
    // in turns. Four rounds put a bound on it; work that is handed over more often than that needs
    // another call.
    void settle() {
        for (int i = 0; i < 4; ++i) {
            executor.drain();
            QCoreApplication::processEvents();
        }
    }
    // The newest row whose text or file name is `label`.
    Uuid find(const std::string& label) {
        // The first match in the store's order wins. A label found nowhere gives a default Uuid,
        // for which rowOf() falls back to row 0.
        for (const ClipboardItem& item : store.items.get())
            if (item.text == label || item.fileName == label)
                return item.id;
        return {};
    }
    // The newest row whose text starts with `prefix` (a long text is listed shortened).
    Uuid findStarting(const std::string& prefix) {
        for (const ClipboardItem& item : store.items.get())
            if (item.text && item.text->starts_with(prefix))
                return item.id;
        return {};
    }
    // The selection is a row number, so the id is looked up among the rows the model displays at
    // this moment. Callers settle the scene after adding an item and before highlighting it.
    void highlight(const Uuid& id) {
        const int row = rowOf(id);
        model.update([row](SpotlightHUDState& s) { s.selectedIndex = row; });
    }
    int rowOf(const Uuid& id) {
        const auto& rows = model.state().displayedItems;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].id == id)
                return int(i);
        return 0;
    }
    bool save(const QString& path, bool classic) {
        settle();
        visitWindow(*view, path);
        const QSize size = view->size();
        QImage image(size + QSize(2 * spotlightMargin, 2 * spotlightMargin),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0x8C9AA6)); // the desktop behind the panel
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // This shift serves only the panel's shape below. It is undone before the view is drawn,
        // or the margin would count twice.
        painter.translate(spotlightMargin, spotlightMargin);
        if (classic) {
            // The panel's material, which the classic theme lets show.
            QPainterPath panel;
            panel.addRoundedRect(QRectF(QPointF(), size), spotlight_layout::cornerRadius,
                                 spotlight_layout::cornerRadius);
            painter.fillPath(panel, QApplication::palette().color(QPalette::Window));
        }
        // The offset goes to render(), not to the painter: a graphics effect inside is drawn in
        // device coordinates and would be cut.
        painter.resetTransform();
        // DrawChildren is passed without DrawWindowBackground, so the view's own window background
        // is not painted and the desktop or the classic fill stays visible behind it.
        view->render(&painter, QPoint(spotlightMargin, spotlightMargin), QRegion(),
                     QWidget::DrawChildren);
        painter.end();
        return image.save(path);
    }
};

} // namespace

// All shots use one scene, in sequence. `!save()` counts 1 for a failed file and 0 for a written
// one, so the sum is the number of failures.
int saveSpotlightShots(const QString& stem, const QString& theme) {
    const bool classic = theme == QStringLiteral("systemClassic");
    int failures = 0;
    SpotlightScene scene(theme);
    const Uuid hovered = scene.model.state().displayedItems.at(2).id;
    scene.model.update([&](SpotlightHUDState& s) {
        s.selectedIndex = scene.rowOf(scene.ids.highlighted);
        s.hoveredID = hovered;
    });
    failures += !scene.save(stem + "-spotlight-list.png", classic);
    {
        scene.model.update([](SpotlightHUDState& s) { s.hoveredID.reset(); });
        // The braces end the choice right after the shot: its destructor withdraws it and removes
        // the mark, so later shots do not show them.
        const UnderWayChoice underWay(*scene.view, *scene.view, scene.actions, scene.executor,
                                      *scene.store.item(scene.ids.highlighted), theme);
        failures += !scene.save(stem + "-spotlight-under-way.png", classic);
    }
    {
        const UnsavedSignShown sign(*scene.view, theme);
        failures += !scene.save(stem + "-spotlight-not-saved.png", classic);
    }

    scene.model.update([](SpotlightHUDState& s) { s.hoveredID.reset(); });
    // The picks stay for the semicolon shot, which changes the delimiter alone, and are cleared
    // before the tag shots.
    scene.model.togglePick(scene.ids.tagged);
    scene.model.togglePick(scene.ids.expanded);
    scene.model.togglePick(scene.ids.highlighted);
    failures += !scene.save(stem + "-spotlight-picks.png", classic);
    scene.model.setPasteAllDelimiter(PasteDelimiter::semicolon);
    failures += !scene.save(stem + "-spotlight-picks-semicolon.png", classic);
    scene.model.clearPicks();

    scene.clock.advance(1);
    const CustomTag home = scene.store.createFolder("Дом 🏠");
    scene.clock.advance(1);
    scene.store.createFolder("Ideas & Drafts");
    // The second and third items of the store go into the first folder, so the tag filter below
    // has something to show. The other folder is given none.
    scene.store.setItemFolder(scene.store.items.get()[1], home.id);
    scene.store.setItemFolder(scene.store.items.get()[2], home.id);
    scene.settle();
    scene.model.selectCategory(ItemCategory::tags);
    scene.settle();
    scene.model.toggleTagFilter(home.id);
    failures += !scene.save(stem + "-spotlight-tags.png", classic);

    scene.model.selectCategory(ItemCategory::all);
    scene.model.update([](SpotlightHUDState& s) { s.searchQuery = "http"; });
    scene.clock.advance(1);
    failures += !scene.save(stem + "-spotlight-search.png", classic);
    // Shown again, the kept search is offered selected, for typing to replace.
    scene.settle();
    scene.view->searchField().selectAll();
    failures += !scene.save(stem + "-spotlight-kept-search.png", classic);
    return failures;
}

namespace {

// Paints a gradient from corner to corner and returns it as encoded PNG bytes, not raw pixels.
// `buffer` writes into `png`, so `png` is declared first and outlives it.
ImageData widePicture() {
    QImage image(2400, 1350, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient dusk(0, 0, 2400, 1350);
    dusk.setColorAt(0, QColor(0xF3, 0xB5, 0x62));
    dusk.setColorAt(1, QColor(0x43, 0x68, 0x50));
    painter.fillRect(image.rect(), dusk);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return ImageData(png.begin(), png.end());
}

} // namespace

int saveSpotlightPaneShots(const QString& stem, const QString& theme) {
    const bool classic = theme == QStringLiteral("systemClassic");
    int failures = 0;
    const auto save = [&](SpotlightScene& scene, const char* name) {
        failures += !scene.save(stem + "-spotlight-pane-" + QLatin1String(name) + ".png", classic);
    };
    SpotlightScene scene(theme);
    // Each item is added a minute after the one before, so that no two share a time.
    scene.clock.advance(60);
    scene.store.addText("{\"name\": \"Tandle\", \"tags\": [\"clip\", \"board\"],\n"
                        " \"version\": 3, \"greeting\": \"مرحبا\"}",
                        std::string("org.gnome.TextEditor"), std::string("Text Editor"));
    scene.clock.advance(60);
    scene.store.addText("https://www.example.org/tandle", std::string("firefox"),
                        std::string("Firefox"));
    scene.clock.advance(60);
    scene.store.addText("Agenda for Friday: read https://example.org/agenda/2026 before the call",
                        std::string("org.gnome.TextEditor"), std::string("Text Editor"));
    scene.clock.advance(60);
    std::string longLine = "curl -s 'https://api.example.org/v2/search?q=";
    // Each turn adds 25 characters to the first 45 and the loop stops at 1,995, the first length
    // past 1,990. The ending of 8 makes 2,003, all in one line.
    while (longLine.size() < 1990)
        longLine += "tandle+clipboard+history+";
    longLine += "' | jq .";
    scene.store.addText(longLine, std::string("org.gnome.Terminal"), std::string("Terminal"));
    scene.clock.advance(60);
    // No stored size: the chip reads the file's own.
    scene.store.addImage(widePicture(), std::string("com.apple.screencapture"),
                         std::string("Screenshot"), std::nullopt, std::nullopt);
    scene.settle();
    const Uuid picture = scene.store.items.get().front().id;

    scene.highlight(scene.ids.expanded);
    save(scene, "text");
    scene.highlight(scene.store.items.get().at(2).id);
    save(scene, "json");
    scene.highlight(scene.find("rgba(231, 76, 60, 0.9)"));
    save(scene, "colour");
    scene.highlight(scene.find("https://www.example.org/tandle"));
    // Link data comes through a fetcher that works on the executor, so this shot gets eight rounds
    // of settling, four here and four in save().
    scene.settle();
    save(scene, "link");
    scene.highlight(scene.find("Agenda for Friday: read https://example.org/agenda/2026 before "
                               "the call"));
    scene.settle();
    save(scene, "link-in-text");
    scene.highlight(scene.findStarting("curl -s 'https://api.example.org/v2/search"));
    scene.settle();
    save(scene, "long-line");
    // The same line scrolled to its end.
    if (auto* lines = scene.view->previewPane().findChild<LazyTextView*>("textBody")) {
        // The range is the greatest offset, so this brings the line's end into view. If the pane
        // has no child of that name, the shot is left out and not counted as failed.
        lines->setSidewaysOffset(lines->sidewaysRange());
        save(scene, "long-line-end");
    }
    scene.highlight(scene.find("Quarterly report.pdf"));
    save(scene, "file");
    scene.highlight(scene.ids.missingFile);
    save(scene, "missing");
    scene.highlight(picture);
    save(scene, "image");
    // The inspector's chips and buttons sit below the fold of the pane.
    if (auto* content = scene.view->previewPane().findChild<QScrollArea*>("previewContent")) {
        content->verticalScrollBar()->setValue(content->verticalScrollBar()->maximum());
        save(scene, "image-scrolled");
        content->verticalScrollBar()->setValue(0);
    }
    scene.highlight(scene.find("Meeting notes ✅ — ship on Friday 🚀"));
    // With nothing selected no editor opens. The edit is cancelled after the shot, so the items
    // added later are shown in the plain pane.
    if (const auto item = scene.model.selectedItem())
        scene.model.beginInlineEdit(*item);
    save(scene, "editor");
    scene.model.cancelInlineEdit();

    // A one-line JSON far longer than the list's copy of it, scrolled to its real end.
    std::string json = "{\"events\": [";
    // The loop ends after 211 entries, at 6,021 characters. The closing entry has no comma after
    // it, which keeps the JSON valid, and brings the length to 6,037.
    for (int i = 0; json.size() < 6000; ++i)
        json += "{\"id\": " + std::to_string(i) + ", \"kind\": \"copy\"}, ";
    json += "{\"id\": \"last\"}]}";
    scene.clock.advance(60);
    scene.store.addText(json, std::string("org.gnome.TextEditor"), std::string("Text Editor"));
    scene.settle();
    scene.highlight(scene.store.items.get().front().id);
    scene.settle();
    if (auto* lines = scene.view->previewPane().findChild<LazyTextView*>("textBody")) {
        lines->setSidewaysOffset(lines->sidewaysRange());
        save(scene, "long-json-end");
    }
    // A log of 120,000 characters: the pane shows its first 100,000, numbered.
    std::string log;
    // The seconds run from 10 to 59 and start over, so they keep two figures: n = 49 gives 59 and
    // n = 50 gives 10.
    for (int n = 1; log.size() < 120'000; ++n)
        log += "2026-12-15 09:14:" + std::to_string(10 + n % 50) + " INFO request " +
               std::to_string(n) +
               " served path=/api/v1/items status=200 ms=" + std::to_string(n % 90) + "\n";
    scene.clock.advance(60);
    scene.store.addText(log, std::string("org.gnome.Terminal"), std::string("Terminal"));
    scene.settle();
    scene.highlight(scene.store.items.get().front().id);
    scene.settle();
    save(scene, "long-log");
    // A file whose name is too long for two lines of the box.
    const std::filesystem::path folder =
        std::filesystem::path(scene.dir.path().toStdString()) / "Finance and accounting";
    std::filesystem::create_directories(folder);
    const std::filesystem::path longName =
        folder / "Quarterly_financial_statement_and_auditors_report_for_the_board_of_directors_"
                 "second_half_of_the_fiscal_year_final_v3.pdf";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before it is added. It lies in the scene's folder and goes with it.
    std::ofstream(longName) << "report";
    scene.clock.advance(60);
    scene.store.addFile(longName, std::string("org.gnome.Nautilus"), std::string("Files"));
    scene.settle();
    scene.highlight(scene.store.items.get().front().id);
    save(scene, "file-long-name");

    scene.model.update([](SpotlightHUDState& s) { s.searchQuery = "no such clip"; });
    scene.clock.advance(1);
    scene.executor.advance(1);
    save(scene, "no-match");
    SpotlightScene empty(theme, false);
    save(empty, "empty");
    // A menu-bar icon other than the default shows in the header's settings button.
    empty.defaults->set("menuBarIconStyle", "cactusColor");
    // The setting was written past the model, so an update that changes nothing in the state is
    // sent through it before the shot.
    empty.model.update([](SpotlightHUDState&) {});
    save(empty, "empty-cactus-icon");
    return failures;
}

int saveSpotlightHugeRowShot(const QString& stem, const QString& theme) {
    SpotlightScene scene(theme);
    // A log of 50 MB: its counts, of eight figures each, stand whole under the preview.
    std::string huge;
    // A line here has at most 51 bytes, so the loop passes 50,000,000 by 50 at most and the 100
    // spare bytes are never used up.
    huge.reserve(50'000'100);
    for (int n = 1; huge.size() < 50'000'000; ++n)
        huge += "2026-12-15 09:14:05 worker " + std::to_string(n) + " finished a task\n";
    scene.clock.advance(60);
    scene.store.addText(std::move(huge), std::string("org.gnome.Terminal"),
                        std::string("Terminal"));
    scene.settle();
    scene.highlight(scene.store.items.get().front().id);
    return !scene.save(stem + "-spotlight-pane-huge-row.png",
                       theme == QStringLiteral("systemClassic"));
}

} // namespace tandle::gallery
