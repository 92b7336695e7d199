/*
 * Parses JSON under a depth limit and writes it back in one fixed format. parseDocument scans the
 * raw text for its bracket depth before handing it to the parser, and write walks the resulting
 * value recursively. That recursion has no limit of its own, so values passed to write should come
 * from parseDocument or be no deeper than maxDepth.
 */
#include "core/text/StrictJson.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tandle::strictjson {

namespace {

// Depth of brackets outside strings; stops counting as soon as the limit is passed.
bool withinDepthLimit(std::string_view text) {
    std::size_t depth = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote doesn't end the
            // string and brackets after it stay uncounted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Exactly maxDepth open brackets pass; one more fails.
            if (++depth > maxDepth)
                return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

void writeString(std::string& out, const std::string& s) {
    out += '"';
    for (const char ch : s) {
        switch (ch) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '/':
            out += "\\/";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(ch) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(ch));
                out += escape;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

// Whole numbers without a fraction ("1e2" is 100), others in their shortest round-trip form.
// Negative zero is written "0", as "-0" reads back as the integer 0.
void writeDouble(std::string& out, double value) {
    // JSON has no notation for infinity or NaN.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    if (value == 0) {
        out += '0';
        return;
    }
    char buffer[64];
    // Below 1e15 a double holds every whole number exactly, so "%.0f" prints its true digits.
    // Larger ones take the shortest form: 1e20 is written "1e+20".
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
        out += buffer;
        return;
    }
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Does nothing in compact style, so writeValue can call it for both; in pretty style level 2
// indents by four spaces.
void newline(std::string& out, Style style, std::size_t level) {
    if (style == Style::pretty) {
        out += '\n';
        out.append(level * 2, ' ');
    }
}

// Recursion is bounded by maxDepth: parseDocument admits nothing deeper.
void writeValue(std::string& out, const nlohmann::json& value, Style style, std::size_t level) {
    using Type = nlohmann::json::value_t;
    switch (value.type()) {
    case Type::object:
    case Type::array: {
        const bool object = value.is_object();
        // Returns before any line break, so empty containers stay "{}" or "[]" in pretty style
        // too.
        if (value.empty()) {
            out += object ? "{}" : "[]";
            return;
        }
        out += object ? '{' : '[';
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first)
                out += ',';
            first = false;
            // Contents go one level deeper and the closing bracket returns to the container's own
            // level. Pretty-printed, {"a":[1]} has "a" after two spaces, 1 after four and "]"
            // after two.
            newline(out, style, level + 1);
            if (object) {
                writeString(out, it.key());
                out += style == Style::pretty ? " : " : ":";
            }
            writeValue(out, *it, style, level + 1);
        }
        newline(out, style, level);
        out += object ? '}' : ']';
        return;
    }
    case Type::string:
        writeString(out, value.get_ref<const std::string&>());
        return;
    case Type::boolean:
        out += value.get<bool>() ? "true" : "false";
        return;
    case Type::number_integer:
        out += std::to_string(value.get<std::int64_t>());
        return;
    // The parser stores whole numbers without a minus sign as unsigned, so values above the signed
    // 64-bit range, up to 18446744073709551615, keep all their digits.
    case Type::number_unsigned:
        out += std::to_string(value.get<std::uint64_t>());
        return;
    case Type::number_float:
        writeDouble(out, value.get<double>());
        return;
    default:
        out += "null";
        return;
    }
}

} // namespace

std::optional<nlohmann::json> parseDocument(std::string_view utf8) {
    // Has to run before the parse, so text that is too deep never becomes a value that writeValue
    // would recurse into.
    if (!withinDepthLimit(utf8))
        return std::nullopt;
    // With exceptions off, a syntax error comes back as a discarded value, which the next test
    // catches along with top-level scalars such as 42.
    auto value = nlohmann::json::parse(utf8.begin(), utf8.end(), nullptr,
                                       /*allow_exceptions=*/false, /*ignore_comments=*/false);
    if (value.is_discarded() || !(value.is_object() || value.is_array()))
        return std::nullopt;
    return value;
}

std::string write(const nlohmann::json& value, Style style) {
    std::string out;
    writeValue(out, value, style, 0);
    return out;
}

} // namespace tandle::strictjson
