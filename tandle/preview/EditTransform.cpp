/*
 * Runs one chosen rewrite over an edit buffer and reports the new text together with a message for
 * the user. applyEditTransform() gets its result from rewrite(), which dispatches to
 * TextTransform, and compares it with the buffer to tell failure, no change and success apart. The
 * titles and the message names come from two functions, since two entries are named differently in
 * messages than in the menu.
 */
#include "tandle/preview/EditTransform.h"

#include "core/text/TextTransform.h"

namespace tandle {

namespace {

// The name in "Applied …" and "Invalid syntax for …".
QString messageName(EditTransform transform) {
    switch (transform) {
    case EditTransform::formatJSON:
        return QStringLiteral("Format JSON");
    case EditTransform::cleanPlainText:
        return QStringLiteral("Clean Plain Text");
    // The other entries use their menu title in messages too, so a new transform needs a case here
    // only if the two names differ.
    default:
        return editTransformTitle(transform);
    }
}

// An empty optional means that the text could not be rewritten, which differs from a result that
// is an empty string.
std::optional<std::string> rewrite(EditTransform transform, const std::string& text) {
    switch (transform) {
    case EditTransform::upperCase:
        return TextTransform::upperCase(text);
    case EditTransform::lowerCase:
        return TextTransform::lowerCase(text);
    case EditTransform::titleCase:
        return TextTransform::titleCase(text);
    case EditTransform::camelCase:
        return TextTransform::camelCase(text);
    case EditTransform::kebabCase:
        return TextTransform::kebabCase(text);
    case EditTransform::formatJSON:
        return TextTransform::formatJSON(text);
    case EditTransform::minifyJSON:
        return TextTransform::minifyJSON(text);
    case EditTransform::urlEncode:
        return TextTransform::urlEncode(text);
    case EditTransform::urlDecode:
        return TextTransform::urlDecode(text);
    case EditTransform::cleanPlainText:
        return TextTransform::plainText(text);
    }
    // Reached just for a value outside the enumerators; the text comes back as it was, which the
    // caller treats as no change.
    return text;
}

} // namespace

QString editTransformTitle(EditTransform transform) {
    switch (transform) {
    case EditTransform::upperCase:
        return QStringLiteral("UPPERCASE");
    case EditTransform::lowerCase:
        return QStringLiteral("lowercase");
    case EditTransform::titleCase:
        return QStringLiteral("Title Case");
    case EditTransform::camelCase:
        return QStringLiteral("camelCase");
    case EditTransform::kebabCase:
        return QStringLiteral("kebab-case");
    case EditTransform::formatJSON:
        return QStringLiteral("Prettify / Format JSON");
    case EditTransform::minifyJSON:
        return QStringLiteral("Minify JSON");
    case EditTransform::urlEncode:
        return QStringLiteral("URL Encode");
    case EditTransform::urlDecode:
        return QStringLiteral("URL Decode");
    case EditTransform::cleanPlainText:
        return QStringLiteral("Trim Whitespace");
    }
    return {};
}

EditTransformOutcome applyEditTransform(EditTransform transform, const std::string& buffer) {
    const std::optional<std::string> result = rewrite(transform, buffer);
    // Failure is tested before the comparison, which reads the result; the outcome has a message
    // but no text, so the buffer can stay as it is.
    if (!result)
        return {std::nullopt, QStringLiteral("Invalid syntax for ") + messageName(transform)};
    // Neither text nor message: a buffer "ABC" that comes back as "ABC" is not reported as
    // applied.
    if (*result == buffer)
        return {};
    return {result, QStringLiteral("Applied ") + messageName(transform)};
}

} // namespace tandle
