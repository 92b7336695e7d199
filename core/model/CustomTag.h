#pragma once

#include "core/support/Date.h"
#include "core/support/Uuid.h"

#include <functional>
#include <string>

namespace tandle {

// A tag (stored in the table `folders`); an item carries at most one.
struct CustomTag {
    Uuid id;
    std::string name;
    Date createdAt;

    friend bool operator==(const CustomTag&, const CustomTag&) = default;
};

} // namespace tandle

// Tags hash alike only when all three fields are equal, matching ==.
template <> struct std::hash<tandle::CustomTag> {
    std::size_t operator()(const tandle::CustomTag& tag) const noexcept {
        std::size_t h = std::hash<tandle::Uuid>{}(tag.id);
        h = h * 31 + std::hash<std::string>{}(tag.name);
        return h * 31 + std::hash<double>{}(tag.createdAt.secondsSince1970);
    }
};
