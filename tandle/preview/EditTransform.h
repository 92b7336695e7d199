#pragma once

#include <QString>

#include <array>
#include <optional>
#include <string>

namespace tandle {

// The rewrites that the preview's and the text editor's transform bars offer on an edit buffer,
// with the same titles and messages in both. They change only the buffer.
enum class EditTransform {
    upperCase,
    lowerCase,
    titleCase,
    camelCase,
    kebabCase,
    formatJSON,
    minifyJSON,
    urlEncode,
    urlDecode,
    cleanPlainText,
};

// Menu order: "Case" (a divider after "Title Case"), "JSON", "URL", then the button.
inline constexpr std::array<EditTransform, 5> caseEditTransforms{
    EditTransform::upperCase, EditTransform::lowerCase, EditTransform::titleCase,
    EditTransform::camelCase, EditTransform::kebabCase};
inline constexpr std::array<EditTransform, 2> jsonEditTransforms{EditTransform::formatJSON,
                                                                 EditTransform::minifyJSON};
inline constexpr std::array<EditTransform, 2> urlEditTransforms{EditTransform::urlEncode,
                                                                EditTransform::urlDecode};

// The entry's title: "UPPERCASE", "Prettify / Format JSON", "Trim Whitespace", ...
QString editTransformTitle(EditTransform transform);

// What one entry does to a buffer: the new text when it changed, and the message to show
// (none when nothing changed; "Invalid syntax for …" with no text for JSON that does not parse).
struct EditTransformOutcome {
    std::optional<std::string> text;
    std::optional<QString> message;
};
EditTransformOutcome applyEditTransform(EditTransform transform, const std::string& buffer);

inline const QString resetMessage = QStringLiteral("Reset to original");

} // namespace tandle
