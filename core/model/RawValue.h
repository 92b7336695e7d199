#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tandle {

// The case of `all` whose rawValue() is `raw` exactly; none when no case has it.
template <typename E, std::size_t N>
std::optional<E> caseFromRawValue(const std::array<E, N>& all, std::string_view raw) {
    for (E value : all)
        if (rawValue(value) == raw)
            return value;
    return std::nullopt;
}

} // namespace tandle
