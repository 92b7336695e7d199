#pragma once

#include "GalleryHistory.h"
#include "GalleryServices.h"

#include "core/paste/PasteStack.h"
#include "core/support/ManualExecutor.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/popover/HistoryRowActions.h"
#include "tandle/popover/PopoverLayout.h"
#include "tandle/popover/PopoverModel.h"
#include "tandle/popover/PopoverTags.h"
#include "tandle/popover/RowContent.h"
#include "tandle/presentation/ItemActions.h"
#include "tandle/system/ThumbnailCache.h"

#include <QPalette>
#include <QTemporaryDir>

#include <memory>

namespace tandle::gallery {

// The light or dark colour scheme of the desktop.
QPalette schemePalette(bool dark);

// One popover over a fixture history (or an empty one), built with the real pieces.
struct Scene {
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
    PopoverModel model{store, pasteStack, *defaults, executor, actions};
    HistoryRowActions rowActions{
        model, actions, store, *defaults,
        RowHooks{{}, {}, [this](const ClipboardItem& i) { return quiet.missing.count(i.id) > 0; }}};
    PopoverTags tags{model, store, quiet};
    ThumbnailCache thumbnails;
    RowEnvironment env{rowActions, executor, thumbnails, nullptr};
    bool access = true;
    std::unique_ptr<PopoverLayout> layout;
    GalleryItems ids;

    Scene(const QString& theme, bool fill);

    void settle();
    // Draws the panel on a desktop-coloured margin, with any popup of the popover over it; with
    // `wholeScreen`, on the screen as the user sees it instead, nothing past its edges drawn.
    bool save(const QString& path, bool classic, bool wholeScreen = false);
};

} // namespace tandle::gallery
