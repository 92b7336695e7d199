#pragma once

#include "core/store/SearchProgress.h"

#include <QString>

namespace tandle {

// What an empty list of a search says: while the search's rows are still being read (a page
// read apart, a long text not decided yet) it has no answer yet, and says so; a search the
// history file could not answer says that, rather than that nothing matched; otherwise the
// presentation's own "nothing found".
QString emptySearchText(SearchProgress progress, const QString& nothingFound);

} // namespace tandle
