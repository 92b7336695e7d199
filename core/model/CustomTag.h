#pragma once

#include "core/support/Date.h"
#include "core/support/Uuid.h"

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
