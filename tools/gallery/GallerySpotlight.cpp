#include "GallerySpotlight.h"

#include "GalleryHistory.h"
#include "GalleryServices.h"

#include "core/paste/PasteStack.h"
#include "core/support/ManualExecutor.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/presentation/ItemActions.h"
#include "tandle/spotlight/SpotlightHUDController.h"
#include "tandle/spotlight/SpotlightHUDModel.h"
#include "tandle/spotlight/SpotlightHUDView.h"
#include "tandle/system/ThumbnailCache.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

namespace tandle::gallery {

namespace {

constexpr int margin = 24;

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
    std::unique_ptr<SpotlightHUDView> view;

    explicit SpotlightScene(const QString& theme) {
        defaults->set("appTheme", theme);
        ids = fillHistory(store, clock, std::filesystem::path(dir.path().toStdString()));
        quiet.missing.insert(ids.missingFile);
        executor.drain();
        SpotlightResultList::Sources sources;
        sources.now = [this] { return clock.now().addingSeconds(30); };
        view = std::make_unique<SpotlightHUDView>(model, controller, thumbnails, sources);
        view->move(40, 40);
        view->show();
        settle();
    }
    void settle() {
        for (int i = 0; i < 4; ++i) {
            executor.drain();
            QCoreApplication::processEvents();
        }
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
        const QSize size = view->size();
        QImage image(size + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0x8C9AA6)); // the desktop behind the panel
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(margin, margin);
        if (classic) {
            // The panel's material, which the classic theme lets show.
            QPainterPath panel;
            panel.addRoundedRect(QRectF(QPointF(), size), spotlight_layout::cornerRadius,
                                 spotlight_layout::cornerRadius);
            painter.fillPath(panel, QApplication::palette().color(QPalette::Window));
        }
        view->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.end();
        return image.save(path);
    }
};

} // namespace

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

    scene.model.update([](SpotlightHUDState& s) { s.hoveredID.reset(); });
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
    scene.store.createFolder("Ideas");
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
    return failures;
}

} // namespace tandle::gallery
