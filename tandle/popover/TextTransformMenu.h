#pragma once

#include "core/model/ClipboardItem.h"
#include "tandle/presentation/MenuEntry.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tandle {

// The ten rewrites a text row offers, in menu order.
enum class RowTransform {
    cleanPlainText,
    upperCase,
    lowerCase,
    titleCase,
    camelCase,
    kebabCase,
    formatJSON,
    minifyJSON,
    urlEncode,
    urlDecode,
};

inline constexpr std::array<RowTransform, 5> changeCaseTransforms{
    RowTransform::upperCase, RowTransform::lowerCase, RowTransform::titleCase,
    RowTransform::camelCase, RowTransform::kebabCase};
inline constexpr std::array<RowTransform, 2> jsonTransforms{RowTransform::formatJSON,
                                                            RowTransform::minifyJSON};
inline constexpr std::array<RowTransform, 2> urlTransforms{RowTransform::urlEncode,
                                                           RowTransform::urlDecode};

// The entry title ("Clean Plain Text", "UPPERCASE", ...).
QString transformTitle(RowTransform transform);
// The rewritten text; none only for a JSON layout of a text that is not JSON.
std::optional<std::string> transformText(RowTransform transform, std::string_view text);

using TransformHandler = std::function<void(RowTransform)>;
// "Clean Plain Text", "Change Case" ▸, "Format JSON", "Minify JSON", "URL Encode", "URL Decode".
MenuEntries transformSubmenu(const TransformHandler& apply);
MenuEntries changeCaseSubmenu(const TransformHandler& apply);

} // namespace tandle
