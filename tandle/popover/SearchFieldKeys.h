#pragma once

#include "tandle/presentation/KeyChord.h"

#include <functional>
#include <string>

namespace tandle {

enum class MoveDirection { up, down, left, right };

// What the search field hands to the list under it; each may be absent.
struct SearchFieldCallbacks {
    std::function<void(MoveDirection)> onMove;
    std::function<void()> onSubmit;
    std::function<void(int index)> onQuickCopy; // 0 for Ctrl+1 ... 8 for Ctrl+9
    std::function<void()> onPreview;
    std::function<void()> onDelete;
};

// The search field's own keys, so the list can be driven while the caret stays in the field.
// True when the key is handled (it goes no further); false passes it on to the field's ordinary
// editing. `text` is the field's text, emptied here by Ctrl+Backspace. `isNavigatingList`: the
// list has a highlighted row, so Left and Right belong to it even while the field holds text.
bool searchFieldHandlesKey(const KeyChord& chord, std::string& text, bool isNavigatingList,
                           const SearchFieldCallbacks& callbacks);

} // namespace tandle
