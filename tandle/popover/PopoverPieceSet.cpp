/*
 * Fills a table of factories from which the popover's layout creates its bars. No widget exists
 * until a factory is called with a parent, which then owns the new widget as usual in Qt. The
 * factories keep pointers to the row actions, settings and tags, so these three must outlive them.
 */
#include "tandle/popover/PopoverPieceSet.h"

#include "tandle/look/ThemePalette.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/popover/CategoryBar.h"
#include "tandle/popover/HistoryRowActions.h"
#include "tandle/popover/NoteComposer.h"
#include "tandle/popover/PopoverTags.h"
#include "tandle/popover/PopoverToolbar.h"
#include "tandle/popover/StackBar.h"
#include "tandle/popover/TagBar.h"

namespace tandle {

PopoverPieces popoverPieces(const PopoverPieceServices& services) {
    // Points at the object behind the reference member, not into the `services` struct, so the
    // closures can copy the pointer and do without the struct.
    HistoryRowActions* rows = &services.rows;
    UserDefaults* defaults = &services.defaults;
    // Reads the setting at each call, so a colour asked for after a theme change comes from the
    // new theme.
    auto theme = [defaults] {
        return ThemePalette::forSetting(
            defaults->string(QStringLiteral("appTheme"), QStringLiteral("tandleCream")));
    };
    PopoverTags* tags = &services.tags;
    // A single item goes in the first argument and is tagged without ending picking mode; any
    // other count goes as a list, after which promptNewTag() ends it.
    auto promptNewTag = [tags](const std::vector<ClipboardItem>& items) {
        tags->promptNewTag(items.size() == 1 ? std::optional(items.front()) : std::nullopt,
                           items.size() == 1 ? std::nullopt : std::optional(items));
    };
    auto tagsTabMenu = [tags] { return tags->tagsTabMenu(); };
    auto tagPicksMenu = [tags] { return tags->tagSelectedItemsMenu(); };
    PopoverPieces pieces;
    pieces.tagBar = [=](QWidget* parent) -> QWidget* {
        return new TagBar(
            *rows, *tags, [theme] { return theme().accent(); }, parent);
    };
    // Capturing the `services` reference by value copies the struct, so appIcon stays callable
    // after the caller's struct is gone.
    pieces.categoryBar = [=](QWidget* parent) -> QWidget* {
        return new CategoryBar(CategoryBarServices{*rows, services.appIcon, promptNewTag,
                                                   tagsTabMenu,
                                                   [theme] { return theme().accent(); }},
                               parent);
    };
    pieces.stackBar = [=](QWidget* parent) -> QWidget* {
        return new StackBar(
            rows->model(), *defaults, [theme] { return theme().accent(); },
            [theme] { return theme().cardBackground(); }, parent);
    };
    pieces.noteComposer = [rows](QWidget* parent) -> QWidget* {
        return new NoteComposer(rows->model(), rows->store(), parent);
    };
    pieces.emptyState = [rows](QWidget* parent) -> QWidget* {
        return new FilterEmptyState(rows->model(), rows->store(), parent);
    };
    pieces.stackCancelBanner = [rows](QWidget* parent) -> QWidget* {
        return new StackCancelBanner(rows->model(), parent);
    };
    pieces.bottomToolbar = [=](QWidget* parent) -> QWidget* {
        return new PopoverToolbar(
            ToolbarServices{*rows, tagPicksMenu, services.openSettings, services.quit}, parent);
    };
    return pieces;
}

} // namespace tandle
