/*
 * Photographs the side dock at the left, right and bottom edges over one scene. A single model
 * serves all the edges while each edge gets a view of its own, so whatever a picture changes in
 * the model, the store or the clock is still there for the next one. Steps that alter the
 * selection mode, the query or the category therefore put it back afterwards. A failed save adds
 * one to the returned count and the remaining pictures are still taken.
 */
#include "GalleryDock.h"

#include "GalleryScene.h"
#include "GalleryUnderWay.h"
#include "GalleryUnsaved.h"
#include "GalleryWindows.h"

#include "core/store/HistoryStore.h"
#include "tandle/dock/SidePanelList.h"
#include "tandle/dock/SidePanelModel.h"
#include "tandle/dock/SidePanelSearchField.h"
#include "tandle/dock/SidePanelView.h"
#include "tandle/look/ThemePalette.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace tandle::gallery {

namespace {

// The dock on a desktop-coloured margin.
bool saveDockShot(QWidget& view, const QString& path) {
    // Several rounds, since handling one event can post another, such as a layout request that
    // leads to a repaint.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
    visitWindow(view, path);
    // Twelve pixels of margin on each side: a dock of 860×230 gives a picture of 884×254.
    QImage image(view.size() + QSize(24, 24), QImage::Format_ARGB32_Premultiplied);
    image.fill(QApplication::palette().color(QPalette::Window));
    QPainter painter(&image);
    // DrawChildren without DrawWindowBackground leaves the margin's colour showing wherever the
    // dock paints nothing itself.
    view.render(&painter, QPoint(12, 12), QRegion(), QWidget::DrawChildren);
    painter.end();
    return image.save(path);
}

} // namespace

int saveDockShots(const QString& stem, const QString& theme) {
    Scene scene(theme, true);
    SidePanelModel model(scene.store, *scene.defaults, scene.executor, scene.actions, {}, {});
    int failures = 0;
    for (const QString& edge :
         {QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("bottom")}) {
        // The view is not handed its edge; the setting carries it, so it is written before the
        // view is built.
        scene.defaults->set(QStringLiteral("sidePanelEdge"), edge);
        const bool bottom = edge == QStringLiteral("bottom");
        // The age is a fixed text, so it reads the same in every picture whatever the clock says.
        // The image lookup holds the scene by reference; the scene outlives each view, which ends
        // with its pass of the loop.
        SidePanelView view(
            model, SidePanelCellServices{
                       scene.executor,
                       scene.thumbnails,
                       [&scene](const ClipboardItem& item) { return scene.store.imageURL(item); },
                       {},
                       [](const ClipboardItem&) { return QStringLiteral("2 min"); },
                       {}});
        view.resize(bottom ? QSize(860, 230) : QSize(340, 760));
        view.show();
        // Taken before the state changes. The history must list at least two rows: the first is
        // hovered and the second selected, so both highlights show at once on different rows.
        const auto rows = model.displayedItems();
        model.update([&rows](SidePanelState& s) {
            s.selectedIndex = 1;
            s.hoveredID = rows.front().id;
        });
        scene.executor.drain();
        failures += !saveDockShot(view, stem + "-dock-" + edge + ".png");
        if (edge == QStringLiteral("left")) {
            {
                // Lives only inside this block, so that the choice under way is over before the
                // next picture.
                const UnderWayChoice underWay(view, view, scene.actions, scene.executor, rows.at(1),
                                              theme);
                failures += !saveDockShot(view, stem + "-dock-left-under-way.png");
            }
            {
                const UnsavedSignShown sign(view, theme);
                failures += !saveDockShot(view, stem + "-dock-left-not-saved.png");
            }
            // The desktop switches to the other scheme and back: the dock as it was.
            const QPalette shown = QApplication::palette();
            // Read from the palette in use, so the detour goes to dark in a light run and to light
            // in a dark one.
            const bool dark = ThemePalette::colorScheme(shown) == ColorScheme::dark;
            QApplication::setPalette(schemePalette(!dark));
            scene.settle();
            QApplication::setPalette(shown);
            failures += !saveDockShot(view, stem + "-dock-left-after-switch.png");
            // Both steps start from the row selected at index 1; leaveSelection ends the mode
            // before the search picture.
            model.moveSelection(+1, true);
            model.moveSelection(+1, true);
            failures += !saveDockShot(view, stem + "-dock-left-selecting.png");
            model.leaveSelection();
            // Shown again, the kept search is offered selected, for typing to replace.
            model.setQuery(QStringLiteral("notes"));
            scene.settle();
            view.searchField().selectAll();
            failures += !saveDockShot(view, stem + "-dock-left-kept-search.png");
            // The model is shared with the edges still to come, which must list the whole history
            // again.
            model.setQuery(QString());
            scene.settle();
            // Ten tags: their row scrolls sideways and the dock keeps its width.
            for (int i = 1; i <= 10; ++i) {
                // Each tag is made at a clock reading of its own, one second after the last.
                scene.clock.advance(1);
                scene.store.createTag("Project " + std::to_string(i));
            }
            model.selectCategory(ItemCategory::tags);
            scene.executor.drain();
            view.sync();
            failures += !saveDockShot(view, stem + "-dock-left-tags.png");
            model.selectCategory(ItemCategory::all);
            scene.executor.drain();
        }
        if (bottom) {
            // The strip scrolled to the screenshot's card: whole above the slim indicator.
            const auto listed = model.displayedItems();
            // Stops at the first image. With none listed, the selection stays where it was and the
            // picture is still taken.
            for (std::size_t i = 0; i < listed.size(); ++i)
                if (listed[i].kind == ItemKind::image) {
                    model.update([i](SidePanelState& s) { s.selectedIndex = int(i); });
                    view.list().scrollToSelection(int(i));
                    break;
                }
            scene.executor.drain();
            failures += !saveDockShot(view, stem + "-dock-bottom-image.png");
            // A file named with 120 characters: two lines of its name, cut with "…".
            const std::filesystem::path file =
                std::filesystem::path(scene.dir.path().toStdString()) /
                ("Northern_region_quarterly_figures_with_every_appendix_and_the_board_"
                 "minutes_of_March_and_April_final_v2_reviewed_OK1.pdf");
            // The unnamed stream closes at the end of this statement, so the content is written
            // before addFile is called.
            std::ofstream(file) << "figures";
            // A later moment than any clip so far, as the next steps expect the new file at index
            // 0.
            scene.clock.advance(1);
            scene.store.addFile(file, std::string("org.gnome.Nautilus"), std::string("Files"));
            scene.executor.drain();
            model.update([](SidePanelState& s) { s.selectedIndex = 0; });
            view.list().scrollToSelection(0);
            scene.executor.drain();
            failures += !saveDockShot(view, stem + "-dock-bottom-long-file.png");
            // The tag row makes the dock taller, as docked; the newest clip is tagged.
            scene.store.setItemTag(scene.store.items.get().front(),
                                   scene.store.folders.get().front().id);
            model.selectCategory(ItemCategory::tags);
            scene.executor.drain();
            view.sync();
            // Follows sync, so that the hint is read from the updated view. The height never drops
            // below the usual one: a hint of 262 gives 262, one of 200 gives 230.
            view.resize(860, std::max(230, view.minimumSizeHint().height()));
            failures += !saveDockShot(view, stem + "-dock-bottom-tags.png");
            model.selectCategory(ItemCategory::all);
            scene.executor.drain();
        }
        view.hide();
    }
    return failures;
}

} // namespace tandle::gallery
