#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tandle {

// What a copied text looks like; the raw value is the badge text.
enum class DetectedSyntax { json, swift, sql, html, python, shell, plainText };

inline constexpr std::array<DetectedSyntax, 7> allDetectedSyntaxes{
    DetectedSyntax::json,   DetectedSyntax::swift, DetectedSyntax::sql,      DetectedSyntax::html,
    DetectedSyntax::python, DetectedSyntax::shell, DetectedSyntax::plainText};

// "JSON", "SWIFT", "SQL", "HTML", "PYTHON", "SHELL", "TEXT".
std::string_view rawValue(DetectedSyntax syntax);
// None unless the text is exactly one of the raw values, letter case included.
std::optional<DetectedSyntax> detectedSyntaxFromRawValue(std::string_view raw);

} // namespace tandle
