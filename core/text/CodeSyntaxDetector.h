#pragma once

#include "core/text/DetectedSyntax.h"

#include <cstdint>
#include <string_view>

// Decides by fixed marker rules what kind of text a clipping holds. Pure; any thread.
namespace tandle::CodeSyntaxDetector {

// The rules run in a fixed order (JSON, HTML, SQL, Swift, Python, shell) and the first that
// holds decides; nothing holding gives plainText.
DetectedSyntax detectSyntax(std::string_view text);

// A rough language-model token count: characters / 4 rounded up, at least 1; 0 when empty.
std::int64_t estimatedTokenCount(std::string_view text);
// The same for a text of `characters` characters, counted already.
std::int64_t estimatedTokenCount(std::int64_t characters);

} // namespace tandle::CodeSyntaxDetector
