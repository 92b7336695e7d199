/*
 * Maps each syntax to its badge text and back, with the reverse direction built on the list of all
 * cases.
 */
#include "core/text/DetectedSyntax.h"

#include "core/model/RawValue.h"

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
    // Reached only by a value outside the enumerators.
    return "TEXT";
}

std::optional<DetectedSyntax> detectedSyntaxFromRawValue(std::string_view raw) {
    // A new enumerator must also join allDetectedSyntaxes to be found here.
    return caseFromRawValue(allDetectedSyntaxes, raw);
}

} // namespace tandle
