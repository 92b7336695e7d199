#pragma once

namespace tandle {

// How far the filtered list's search came: every row decided, its page still read on another
// thread, or given up because the history file could not be read (the list keeps the rows found
// before).
enum class SearchProgress { complete, reading, failed };

} // namespace tandle
