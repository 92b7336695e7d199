#include "core/text/DetectedSyntax.h"

namespace tandle {

std::string_view rawValue(DetectedSyntax syntax) {
    switch (syntax) {
    case DetectedSyntax::json:
        return "JSON";
    case DetectedSyntax::swift:
        return "SWIFT";
    case DetectedSyntax::sql:
        return "SQL";
    case DetectedSyntax::html:
        return "HTML";
    case DetectedSyntax::python:
        return "PYTHON";
    case DetectedSyntax::shell:
        return "SHELL";
    case DetectedSyntax::plainText:
        return "TEXT";
    }
    return "TEXT";
}

std::optional<DetectedSyntax> detectedSyntaxFromRawValue(std::string_view raw) {
    for (const auto syntax : allDetectedSyntaxes) {
        if (rawValue(syntax) == raw)
            return syntax;
    }
    return std::nullopt;
}

} // namespace tandle
