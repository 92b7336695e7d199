#pragma once

#include <QString>

namespace tandle {

// What an empty list of a search says: while the search's rows are still being read (a page
// read apart, a long text not decided yet) it has no answer yet, and says so instead of the
// presentation's own "nothing found".
QString emptySearchText(bool stillSearching, const QString& nothingFound);

} // namespace tandle
