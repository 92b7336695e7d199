#pragma once

#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"

#include <set>

namespace tandle::gallery {

struct GalleryItems {
    Uuid expanded;
    Uuid missingFile;
    Uuid highlighted;
    Uuid tagged;
};

// A history that shows every kind of row: links, commands, colours, a long text, a note, an
// image, a vanished file, a favourite and a tagged row, in several scripts.
GalleryItems fillHistory(HistoryStore& store, FakeClock& clock,
                         const std::filesystem::path& folder);

} // namespace tandle::gallery
