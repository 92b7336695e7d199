/*
 * Runs the text transforms over arbitrary bytes and aborts when an output is not valid UTF-8 or
 * when related transforms disagree. The sanitized input is the reference for the URL round trip,
 * because the raw bytes may be invalid and could not come back unchanged.
 */
#include "FuzzCheck.h"

#include "core/support/Unicode.h"
#include "core/text/TextTransform.h"

#include <cstdint>
#include <string_view>

using namespace tandle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string valid = unicode::sanitizeUtf8(text);

    FUZZ_CHECK(unicode::isValidUtf8(TextTransform::upperCase(text)));
    FUZZ_CHECK(unicode::isValidUtf8(TextTransform::lowerCase(text)));
    FUZZ_CHECK(unicode::isValidUtf8(TextTransform::titleCase(text)));
    FUZZ_CHECK(unicode::isValidUtf8(TextTransform::camelCase(text)));

    const std::string kebab = TextTransform::kebabCase(text);
    const auto words = TextTransform::words(text);
    // Kebab case is empty exactly when the text has no words.
    FUZZ_CHECK(unicode::isValidUtf8(kebab) && kebab.empty() == words.empty());
    // A separator standing alone never enters a word ("-" with a combining mark is no separator).
    for (const auto& word : words)
        FUZZ_CHECK(!word.empty() && word != "-" && word != "_" && word != " ");

    const std::string encoded = TextTransform::urlEncode(text);
    FUZZ_CHECK(TextTransform::urlDecode(encoded) == valid);
    FUZZ_CHECK(unicode::isValidUtf8(TextTransform::urlDecode(text)));

    const std::string plain = TextTransform::plainText(text);
    FUZZ_CHECK(unicode::isValidUtf8(plain) && !plain.ends_with("\n"));
    // A second pass must change nothing, so the first has to strip everything it is going to
    // strip.
    FUZZ_CHECK(TextTransform::plainText(plain) == plain);

    const auto pretty = TextTransform::formatJSON(text);
    const auto compact = TextTransform::minifyJSON(text);
    // Both formatters must accept or refuse the same input.
    FUZZ_CHECK(pretty.has_value() == compact.has_value());
    if (pretty) {
        // Either form must lead to the other exactly, so neither may lose or alter content the
        // other keeps.
        FUZZ_CHECK(TextTransform::minifyJSON(*pretty) == compact);
        FUZZ_CHECK(TextTransform::formatJSON(*compact) == pretty);
    }
    return 0;
}
