#include "GalleryRun.h"

#include "GalleryAnnotation.h"
#include "GalleryCompact.h"
#include "GalleryDock.h"
#include "GalleryPreview.h"
#include "GalleryScene.h"
#include "GallerySettings.h"
#include "GalleryShell.h"
#include "GallerySpotlight.h"
#include "GalleryToasts.h"
#include "GalleryUnderWay.h"
#include "GalleryUnsaved.h"

#include "tandle/popover/CategoryBar.h"
#include "tandle/popover/PopoverHeader.h"
#include "tandle/popover/PopoverHistoryList.h"
#include "tandle/popover/PopoverLayout.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace tandle::gallery {

namespace {

struct Shots {
    QString stem;
    bool classic;
    int failures = 0;

    void save(Scene& scene, const char* name, bool wholeScreen = false) {
        failures += !scene.save(stem + "-" + QLatin1String(name) + ".png", classic, wholeScreen);
    }
};

void pickThree(Scene& scene) {
    scene.model.update([&](PopoverState& s) {
        s.isSelecting = true;
        s.staging.togglePick(scene.ids.expanded);
        s.staging.togglePick(scene.ids.tagged);
        s.staging.togglePick(scene.ids.highlighted);
    });
}

// The list, picking with the stack bar, a running stack and the transform popover.
void listShots(Shots& shots, const QString& theme) {
    Scene scene(theme, true);
    scene.model.update([&](PopoverState& s) {
        s.selectedID = scene.ids.highlighted;
        s.hoveredID = scene.store.items.get().front().id;
    });
    shots.save(scene, "list");
    scene.layout->historyList()->scrollToRow(scene.ids.missingFile);
    shots.save(scene, "list-end");

    scene.model.update([&](PopoverState& s) {
        s.hoveredID.reset();
        s.selectedID.reset();
        s.expandedIDs.insert(scene.ids.expanded);
    });
    pickThree(scene);
    scene.layout->historyList()->scrollToRow(scene.ids.expanded);
    shots.save(scene, "picking");
    scene.defaults->set("pasteStackLoops", true);
    shots.save(scene, "picking-loop");
    scene.defaults->set("pasteStackLoops", false);
    scene.model.update([](PopoverState& s) { s.showingStackHelp = true; });
    shots.save(scene, "stack-help");
    scene.model.update([](PopoverState& s) { s.showingStackHelp = false; });

    const std::vector<ClipboardItem>& items = scene.store.items.get();
    scene.pasteStack.start({items[0], items[1], items[2]}, false);
    scene.pasteStack.next();
    scene.model.endPicking();
    scene.model.refreshStackState();
    shots.save(scene, "stack-running");
    scene.pasteStack.cancel();
    scene.model.refreshStackState();

    scene.model.update([&](PopoverState& s) {
        s.expandedIDs.clear();
        s.transformItem = scene.store.items.get().front();
    });
    shots.save(scene, "transform");
}

// Return on the highlighted row while its item is made ready: the row shows the spinner over its
// shortcut hint. The gallery's writer never writes, so the choice stays under way.
void underWayShot(Shots& shots, const QString& theme) {
    Scene scene(theme, true);
    scene.model.update([&](PopoverState& s) { s.selectedID = scene.ids.highlighted; });
    const UnderWayChoice underWay(*scene.layout, *scene.layout->historyList(), scene.actions,
                                  scene.executor, *scene.store.item(scene.ids.highlighted), theme);
    shots.save(scene, "under-way");
}

// The history can't be saved: the panel says so while it lasts.
void notSavedShot(Shots& shots, const QString& theme) {
    Scene scene(theme, true);
    const UnsavedSignShown sign(*scene.layout, theme);
    shots.save(scene, "not-saved");
}

// The note composer, the two empty states and the Tags category.
void filterShots(Shots& shots, const QString& theme) {
    Scene scene(theme, true);
    scene.model.update([](PopoverState& s) { s.noteDraft = "Call Anna back ☎️ — שלום"; });
    shots.save(scene, "note");
    scene.model.update([](PopoverState& s) {
        s.noteDraft.reset();
        s.query = "zebra crossing";
    });
    shots.save(scene, "no-results");
    scene.model.update([](PopoverState& s) {
        s.query.clear();
        s.selectedCategory = ItemCategory::images;
        s.selectedAppBundleID = "org.gnome.Terminal";
    });
    shots.save(scene, "filter-empty");

    scene.clock.advance(1);
    const CustomTag home = scene.store.createTag("Дом 🏠");
    scene.clock.advance(1);
    scene.store.createTag("Ideas & Drafts");
    scene.store.setItemTag(scene.store.items.get()[1], home.id);
    scene.store.setItemTag(scene.store.items.get()[2], home.id);
    scene.model.update([&](PopoverState& s) {
        s.selectedAppBundleID.reset();
        s.selectedCategory = ItemCategory::tags;
        s.selectedTagID = home.id;
    });
    shots.save(scene, "tags");

    // More tags than the row holds: the one just made is chosen at the far end, in view, and the
    // row fades out where more lies.
    std::vector<Uuid> more;
    for (const char* name : {"Receipts 2026", "Travel plans", "Reading list"}) {
        scene.clock.advance(1);
        more.push_back(scene.store.createTag(name).id);
    }
    scene.settle();
    scene.model.update([&](PopoverState& s) { s.selectedTagID = more.back(); });
    scene.settle();
    shots.save(scene, "tags-many");
    for (const Uuid& id : more)
        scene.store.deleteFolder(id);
    scene.settle();

    // The header and the category row after "New note" and "All Apps" were used: neither keeps
    // a focus frame.
    scene.model.update([](PopoverState& s) {
        s.selectedCategory = ItemCategory::all;
        s.selectedTagID.reset();
    });
    scene.layout->activateWindow();
    scene.settle();
    if (QToolButton* note = scene.layout->header()->newNoteButton()) {
        note->click();
        scene.settle();
        scene.model.update([](PopoverState& s) {
            s.noteDraft.reset();
            s.isNoteFocused = false;
        });
        scene.settle();
    }
    CategoryBar* bar = nullptr;
    for (QWidget* widget : scene.layout->findChildren<QWidget*>())
        if (auto* found = dynamic_cast<CategoryBar*>(widget))
            bar = found;
    if (bar) {
        QMenu* menu = bar->appFilterButton()->menu();
        emit menu->aboutToShow();
        const QList<QAction*> actions = menu->actions();
        if (actions.size() > 2)
            actions.at(2)->trigger(); // the first application
        scene.settle();
    }
    shots.save(scene, "header-after-use");
    // The longest application's name: the title keeps its last letter clear of the arrow.
    if (bar) {
        QMenu* menu = bar->appFilterButton()->menu();
        emit menu->aboutToShow();
        for (QAction* action : menu->actions())
            if (action->text().startsWith(QStringLiteral("Text Editor")))
                action->trigger();
        scene.settle();
        shots.save(scene, "app-filter-long");
    }
}

// A history of 50,000 rows and more: its applications are counted apart, and land in the menu
// after it opened, under its button. Drawn as the screen shows it, the menu moved up, its
// entries in columns, every one on the screen.
void appMenuShot(Shots& shots, const QString& theme) {
    Scene scene(theme, true);
    const QStringList names =
        QStringLiteral("Archive Manager,Bookmarks,Calculator,Calendar,Chat,Clock,Code Editor,"
                       "Contacts,Dictionary,Disk Usage,Document Viewer,Drawing,Feeds,"
                       "Font Viewer,Image Viewer,Journal,Mail,Maps,Music,Notes,Password Safe,"
                       "Photos,Podcasts,Presentation,Reader,Remote Desktop,Scanner,"
                       "Screen Recorder,Settings,Software,Sound Recorder,Spreadsheet,"
                       "System Monitor,Tasks,Translator,Videos,Weather,Web Browser,Writer,"
                       "Ebook Library,Key Manager")
            .split(u',');
    for (const QString& name : names) {
        scene.clock.advance(60);
        scene.store.addText("from " + name.toStdString(), "org.example." + name.toStdString(),
                            name.toStdString());
    }
    scene.settle();
    scene.store.setCountedAtOnceRows(1);
    scene.clock.advance(60);
    scene.store.addText("the newest", std::string("org.example.Mail"), std::string("Mail"));
    // Under a panel at the screen's top, as the shortcut shows it.
    scene.layout->move(40, 28);
    CategoryBar* bar = nullptr;
    for (QWidget* widget : scene.layout->findChildren<QWidget*>())
        if (auto* found = dynamic_cast<CategoryBar*>(widget))
            bar = found;
    if (!bar) {
        ++shots.failures;
        return;
    }
    QToolButton* button = bar->appFilterButton();
    // The button opens its menu in a loop of its own: the shot is taken inside it.
    QTimer::singleShot(0, button, [&] {
        shots.save(scene, "app-menu-large", true);
        button->menu()->close();
    });
    button->showMenu();
}

} // namespace

int renderGallery(const QString& out) {
    QDir().mkpath(out);
    int failures = 0;
    for (const QString& theme : {QStringLiteral("tandleCream"), QStringLiteral("systemClassic")}) {
        for (const bool dark : {false, true}) {
            QApplication::setPalette(schemePalette(dark));
            Shots shots{out + "/" + theme + (dark ? "-dark" : "-light"),
                        theme == QStringLiteral("systemClassic")};
            listShots(shots, theme);
            underWayShot(shots, theme);
            notSavedShot(shots, theme);
            filterShots(shots, theme);
            appMenuShot(shots, theme);
            if (theme == QStringLiteral("tandleCream") && !dark)
                failures += saveSpotlightHugeRowShot(shots.stem, theme);
            {
                Scene empty(theme, false);
                empty.access = false;
                empty.model.update([](PopoverState& s) { s.noteDraft = std::string(); });
                shots.save(empty, "empty");
            }
            failures +=
                shots.failures + saveSettingsShots(shots.stem, theme) +
                saveDockShots(shots.stem, theme) + saveSpotlightShots(shots.stem, theme) +
                saveSpotlightPaneShots(shots.stem, theme) +
                saveCompactShots(shots.stem, theme, shots.classic) +
                savePreviewShots(shots.stem, theme) + saveOnboardingShots(shots.stem, theme) +
                saveStackPanelShots(shots.stem, theme) + saveToastAndPromptShots(shots.stem, theme);
        }
    }
    // The canvas, the editor and the widget wear the desktop's colours whatever the theme: once
    // per colour scheme.
    for (const bool dark : {false, true}) {
        QApplication::setPalette(schemePalette(dark));
        const QString stem = out + (dark ? "/dark" : "/light");
        failures += saveAnnotationShots(stem) + saveAnnotatorShots(stem) + saveWidgetShots(stem);
    }
    return failures;
}

} // namespace tandle::gallery
