#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tandle {

enum class ItemKind { text, image, file };

inline constexpr std::array<ItemKind, 3> allItemKinds{ItemKind::text, ItemKind::image,
                                                      ItemKind::file};

std::string_view rawValue(ItemKind kind);
// None when the raw value names no kind.
std::optional<ItemKind> itemKindFromRawValue(std::string_view raw);

} // namespace tandle
