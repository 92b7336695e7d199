#include "tandle/presentation/EmptyListText.h"

namespace tandle {

QString emptySearchText(bool stillSearching, const QString& nothingFound) {
    return stillSearching ? QStringLiteral("Searching…") : nothingFound;
}

} // namespace tandle
