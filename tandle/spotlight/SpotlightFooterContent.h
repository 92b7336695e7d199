#pragma once

#include "core/store/SearchProgress.h"

#include <QString>

#include <cstddef>
#include <string>
#include <vector>

namespace tandle {

// The texts of the spotlight's footer bar and empty state, apart from their widgets.
namespace spotlight_footer {

struct Hint {
    QString keyCap; // as the desktop shows the keys
    QString label;  // in the desktop's words
};

// The five staged hints with two or more picks, else the four normal ones.
std::vector<Hint> hints(std::size_t stagedCount);
// "n staged" with two or more picks, else "n clips" of the listed rows.
QString countText(std::size_t stagedCount, std::size_t listedCount);
// The "BETA" badge goes with the clip count.
bool showsBeta(std::size_t stagedCount);

struct EmptyState {
    QString symbol;
    QString title;
    QString subtitle; // empty: none
};
// A query of any characters, spaces included, counts as a search.
EmptyState emptyState(const std::string& searchQuery,
                      SearchProgress progress = SearchProgress::complete);

} // namespace spotlight_footer

} // namespace tandle
