/*
 * Maps a search's progress to one message; checking that the list is empty is left to the caller.
 */
#include "tandle/presentation/EmptyListText.h"

namespace tandle {

QString emptySearchText(SearchProgress progress, const QString& nothingFound) {
    switch (progress) {
    case SearchProgress::reading:
        return QStringLiteral("Searching…");
    case SearchProgress::failed:
        return QStringLiteral("The history could not be searched");
    case SearchProgress::complete:
        break;
    }
    // Also reached by a progress value with no case above.
    return nothingFound;
}

} // namespace tandle
