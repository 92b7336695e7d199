/*
 * Turns item kinds into their stored text and back; the history JSON holds these words under
 * "kind", so changing one stops older records from decoding.
 */
#include "core/model/ItemKind.h"

#include "core/model/RawValue.h"

namespace tandle {

std::string_view rawValue(ItemKind kind) {
    switch (kind) {
    case ItemKind::text:
        return "text";
    case ItemKind::image:
        return "image";
    case ItemKind::file:
        return "file";
    }
    return "text";
}

std::optional<ItemKind> itemKindFromRawValue(std::string_view raw) {
    return caseFromRawValue(allItemKinds, raw);
}

} // namespace tandle
