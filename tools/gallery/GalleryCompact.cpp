/*
 * Renders the compact panel in a series of states and saves each as a picture. A scene holds a
 * temporary history and settings, a model over them and the view of that model; the shots change
 * the model, let queued work settle and then paint the view onto a plain desktop colour. The same
 * scene is used throughout, so a query, staged rows or a category must be cleared before the next
 * state is set up.
 */
#include "GalleryCompact.h"

#include "GalleryHistory.h"
#include "GalleryServices.h"
#include "GalleryUnderWay.h"
#include "GalleryUnsaved.h"
#include "GalleryWindows.h"

#include "core/paste/PasteStack.h"
#include "core/support/ManualExecutor.h"
#include "tandle/compact/InlineCaretModel.h"
#include "tandle/compact/InlineCaretView.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/presentation/ItemActions.h"
#include "tandle/system/ThumbnailCache.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

namespace tandle::gallery {

namespace {

// Added on all four sides of the panel, so the picture is 32 pixels wider and higher than it.
constexpr int compactMargin = 16;
constexpr QSize panelSize = InlineCaretView::panelSize;

// Later members use earlier ones, so their order must stay. The directory comes first and goes
// last, after the store and settings kept in it; the view comes last and goes before its model.
struct CompactScene {
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults =
        UserDefaults::openFile(dir.filePath(QStringLiteral("settings.ini")));
    FakeClock clock;
    ManualExecutor executor{&clock};
    HistoryStore store{std::filesystem::path(dir.path().toStdString()) / "history",
                       HistoryStore::noLimit, executor, clock};
    PasteStack pasteStack;
    QuietServices quiet;
    // One object fills all six service roles.
    ItemActions actions{store, *defaults, executor,
                        ItemActions::Services{quiet, quiet, quiet, quiet, quiet, quiet}};
    InlineCaretModel model{store, pasteStack, *defaults, executor, actions, {}, {}};
    ThumbnailCache thumbnails;
    std::unique_ptr<InlineCaretView> view;

    explicit CompactScene(const QString& theme) {
        // The theme is stored and the history filled and drained before the view is built, so it
        // starts from the final settings and rows.
        defaults->set("appTheme", theme);
        fillHistory(store, clock, std::filesystem::path(dir.path().toStdString()));
        executor.drain();
        view = std::make_unique<InlineCaretView>(model, executor, thumbnails);
        view->resize(panelSize);
        view->move(40, 40);
        view->show();
        settle();
    }

    // Executor work can queue Qt events and those can queue more work, so the two are drained in
    // turn. Four rounds is a fixed limit, not a wait until nothing is left.
    void settle() {
        for (int i = 0; i < 4; ++i) {
            executor.drain();
            QCoreApplication::processEvents();
        }
    }

    bool save(const QString& path, bool classic) {
        settle();
        visitWindow(*view, path);
        QImage image(panelSize + QSize(2 * compactMargin, 2 * compactMargin),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0x8C9AA6)); // the desktop behind the panel
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(compactMargin, compactMargin);
        if (classic) {
            // The panel's own material, which the classic theme lets show.
            QPainterPath panel;
            panel.addRoundedRect(QRectF(QPointF(), QSizeF(panelSize)), 10, 10);
            painter.fillPath(panel, QApplication::palette().color(QPalette::Window));
        }
        // The offset goes to render(), not to the painter: a graphics effect inside is drawn in
        // device coordinates and would be cut.
        painter.resetTransform();
        // DrawChildren alone leaves out the view's own background, so the desktop colour, or the
        // panel filled in above for the classic theme, shows behind the rows.
        view->render(&painter, QPoint(compactMargin, compactMargin), QRegion(),
                     QWidget::DrawChildren);
        painter.end();
        return image.save(path);
    }
};

} // namespace

// Returns how many pictures could not be written; a failure does not stop the later shots.
int saveCompactShots(const QString& stem, const QString& theme, bool classic) {
    int failures = 0;
    const auto shot = [&](CompactScene& scene, const char* name) {
        failures += !scene.save(stem + "-compact-" + QLatin1String(name) + ".png", classic);
    };
    CompactScene scene(theme);
    // Indexes count from 0, so this highlights the second row.
    scene.model.update([](InlineCaretState& s) { s.selectedIndex = 1; });
    shot(scene, "list");
    {
        // Chosen by its number (Ctrl+4) while the highlight stays: a text cut at the row's end.
        const UnderWayChoice underWay(*scene.view, *scene.view, scene.actions, scene.executor,
                                      scene.model.filteredItems().at(3), theme);
        // The block ends the object's life here, before the next state is set up. Its row, at(3),
        // is the fourth, and at() throws if the history has fewer.
        shot(scene, "under-way");
    }
    {
        const UnsavedSignShown sign(*scene.view, theme);
        shot(scene, "not-saved");
    }
    // Further down: the picture, file and vanished-file rows, the highlight scrolled to.
    const std::vector<ClipboardItem> rows = scene.model.filteredItems();
    // Stops at the first picture. Were there none, the highlight would stay on the second row.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].kind == ItemKind::image) {
            scene.model.update([i](InlineCaretState& s) { s.selectedIndex = int(i); });
            break;
        }
    shot(scene, "list-image");
    // Two keys in turn build the query "no".
    scene.model.handleKey(KeyChord::of(Qt::Key_N), QStringLiteral("n"));
    scene.model.handleKey(KeyChord::of(Qt::Key_O), QStringLiteral("o"));
    shot(scene, "query");
    scene.model.handleKey(KeyChord::of(Qt::Key_A, KeyChord::command), {});
    shot(scene, "query-selected");
    // The staging shot needs the full list back, so the query goes first.
    scene.model.clearQuery();
    scene.model.handleKey(KeyChord::of(Qt::Key_Down, KeyChord::shift), {});
    scene.model.handleKey(KeyChord::of(Qt::Key_Down, KeyChord::shift), {});
    shot(scene, "staging");
    // Staged rows are dropped before the category changes, so they do not show in its shot.
    scene.model.clearStaged();
    scene.model.cycleCategory(false);
    shot(scene, "category-empty");
    scene.model.clearCategory();
    // A single key event carries the whole word as its text, which saves sending five. The
    // category was cleared just before, so the empty result comes from the query alone.
    scene.model.handleKey(KeyChord::of(Qt::Key_Z), QStringLiteral("zebra"));
    shot(scene, "no-matches");
    return failures;
}

} // namespace tandle::gallery
