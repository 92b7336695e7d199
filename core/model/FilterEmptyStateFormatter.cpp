/*
 * Builds the sentence for an empty list from left to right: a noun, then the tag or folder, then
 * the app. Favorites with the tag " Work " and the app "Editor" give "No items tagged ‘Work’ from
 * Editor yet".
 */
#include "core/model/FilterEmptyStateFormatter.h"

#include "core/support/Unicode.h"

namespace tandle {

namespace {

std::string_view noun(ItemCategory category) {
    switch (category) {
    case ItemCategory::all:
        return "items";
    case ItemCategory::favorites:
        return "favorite items";
    case ItemCategory::images:
        return "images";
    case ItemCategory::files:
        return "files";
    case ItemCategory::tags:
        return "tagged items";
    }
    return "items";
}

} // namespace

std::string FilterEmptyStateFormatter::message(ItemCategory category,
                                               const std::optional<std::string>& folderName,
                                               const std::optional<std::string>& tagName,
                                               const std::optional<std::string>& appName) {
    const bool labelIsTag = tagName.has_value();
    // A blank tag name trims to an empty label, so the sentence names neither tag nor folder and
    // falls back to the category's noun.
    const std::string label = unicode::trimWhiteSpace(tagName ? *tagName : folderName.value_or(""));
    const std::string app = unicode::trimWhiteSpace(appName.value_or(""));

    std::string sentence = "No ";
    // A label replaces the category's noun with plain "items", so the category is not mentioned
    // beside a tag or folder.
    sentence += label.empty() ? noun(category) : "items";
    if (!label.empty())
        sentence += (labelIsTag ? " tagged \u2018" : " in \u2018") + label + "\u2019";
    if (!app.empty())
        sentence += " from " + app;
    sentence += " yet";
    return sentence;
}

} // namespace tandle
