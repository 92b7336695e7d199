/*
 * Chooses the footer's and the empty list's texts from the arguments alone, without widgets or
 * stored state. The limit of two picks stands in three functions here and again in the footer
 * widget's sync(), and all of them must change together.
 */
#include "tandle/spotlight/SpotlightFooterContent.h"

#include "tandle/platform/KeyGlyphs.h"
#include "tandle/presentation/CountText.h"
#include "tandle/presentation/EmptyListText.h"

namespace tandle::spotlight_footer {

namespace {

// The literals hold signs such as ⌘ and are read as UTF-8; cap and label both pass through the
// desktop's wording.
Hint hint(const char* keyCap, const char* label) {
    return {KeyGlyphs::linuxText(QString::fromUtf8(keyCap)),
            KeyGlyphs::linuxText(QString::fromUtf8(label))};
}

} // namespace

std::vector<Hint> hints(std::size_t stagedCount) {
    if (stagedCount >= 2)
        return {hint("↵ / ⌘⌥V", "Paste All"), hint("⌘S", "Paste Stack"), hint("⌘L", "Loop Stack"),
                hint("⌘⌫", "Delete Staged"), hint("⌘D", "Deselect")};
    return {hint("↵", "Copy"), hint("Space", "Quick Look"), hint("⌘1–9", "Quick Copy"),
            hint("⌘,", "Settings")};
}

// A single pick is not yet a stack: with 1 picked of 30 listed, the text still counts the 30
// clips.
QString countText(std::size_t stagedCount, std::size_t listedCount) {
    if (stagedCount >= 2)
        return QStringLiteral("%1 staged").arg(stagedCount);
    return counted(std::int64_t(listedCount), "clip", "clips");
}

bool showsBeta(std::size_t stagedCount) {
    return stagedCount < 2;
}

// The empty query is tested first, so the progress matters only for a search. The advice to try
// other keywords waits until the search is complete; before that the subtitle stays empty, as
// matches may still turn up.
EmptyState emptyState(const std::string& searchQuery, SearchProgress progress) {
    if (searchQuery.empty())
        return {QStringLiteral("doc.on.clipboard"), QStringLiteral("Clipboard is empty"), {}};
    if (progress != SearchProgress::complete)
        return {QStringLiteral("magnifyingglass"),
                emptySearchText(progress, QStringLiteral("No matching clips")),
                {}};
    return {QStringLiteral("magnifyingglass"), QStringLiteral("No matching clips"),
            QStringLiteral("Try searching with different keywords")};
}

} // namespace tandle::spotlight_footer
