#include "core/model/ItemKind.h"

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
    for (auto kind : allItemKinds)
        if (rawValue(kind) == raw)
            return kind;
    return std::nullopt;
}

} // namespace tandle
