/*
 * Names the row transforms, runs them on text and lays them out as menu entries. Titles and
 * rewriting are two switches over the same enum, so a new value needs a case in both, and a place
 * in one of the header's arrays or in transformSubmenu before the menu offers it. Building a menu
 * rewrites nothing: an entry only hands its transform to the handler when chosen.
 */
#include "tandle/popover/TextTransformMenu.h"

#include "core/text/TextTransform.h"

namespace tandle {

QString transformTitle(RowTransform transform) {
    switch (transform) {
    case RowTransform::cleanPlainText:
        return QStringLiteral("Clean Plain Text");
    case RowTransform::upperCase:
        return QStringLiteral("UPPERCASE");
    case RowTransform::lowerCase:
        return QStringLiteral("lowercase");
    case RowTransform::titleCase:
        return QStringLiteral("Title Case");
    case RowTransform::camelCase:
        return QStringLiteral("camelCase");
    case RowTransform::kebabCase:
        return QStringLiteral("kebab-case");
    case RowTransform::formatJSON:
        return QStringLiteral("Format JSON");
    case RowTransform::minifyJSON:
        return QStringLiteral("Minify JSON");
    case RowTransform::urlEncode:
        return QStringLiteral("URL Encode");
    case RowTransform::urlDecode:
        return QStringLiteral("URL Decode");
    }
    // Reached only by a value outside the enum. The switch has no default label, so a compiler
    // that warns about unhandled enum values can point to a missing case.
    return {};
}

// An empty string is still a result and differs from none, so callers must test the optional and
// not the length of the text.
std::optional<std::string> transformText(RowTransform transform, std::string_view text) {
    switch (transform) {
    case RowTransform::cleanPlainText:
        return TextTransform::plainText(text);
    case RowTransform::upperCase:
        return TextTransform::upperCase(text);
    case RowTransform::lowerCase:
        return TextTransform::lowerCase(text);
    case RowTransform::titleCase:
        return TextTransform::titleCase(text);
    case RowTransform::camelCase:
        return TextTransform::camelCase(text);
    case RowTransform::kebabCase:
        return TextTransform::kebabCase(text);
    case RowTransform::formatJSON:
        return TextTransform::formatJSON(text);
    case RowTransform::minifyJSON:
        return TextTransform::minifyJSON(text);
    case RowTransform::urlEncode:
        return TextTransform::urlEncode(text);
    case RowTransform::urlDecode:
        return TextTransform::urlDecode(text);
    }
    return std::nullopt;
}

namespace {

// The lambda keeps its own copy of the handler, because it runs when the entry is chosen and the
// reference may be gone by then. The handler is called without a check, so it must not be empty.
MenuEntry transformEntry(RowTransform transform, const TransformHandler& apply) {
    return MenuEntry::item(transformTitle(transform), {}, [apply, transform] { apply(transform); });
}

} // namespace

MenuEntries changeCaseSubmenu(const TransformHandler& apply) {
    MenuEntries menu;
    for (RowTransform transform : changeCaseTransforms)
        menu.push_back(transformEntry(transform, apply));
    return menu;
}

// Cleaning, the case submenu, the JSON pair and the URL pair, with a divider between neighbours:
// nine entries at this level, three of them dividers.
MenuEntries transformSubmenu(const TransformHandler& apply) {
    MenuEntries menu;
    menu.push_back(transformEntry(RowTransform::cleanPlainText, apply));
    menu.push_back(MenuEntry::divider());
    menu.push_back(MenuEntry::submenu(QStringLiteral("Change Case"), {}, changeCaseSubmenu(apply)));
    menu.push_back(MenuEntry::divider());
    for (RowTransform transform : jsonTransforms)
        menu.push_back(transformEntry(transform, apply));
    menu.push_back(MenuEntry::divider());
    for (RowTransform transform : urlTransforms)
        menu.push_back(transformEntry(transform, apply));
    return menu;
}

} // namespace tandle
