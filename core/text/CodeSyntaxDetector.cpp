/*
 * Guesses the syntax of a text from marker strings and estimates its token count. detectSyntax
 * cleans and trims the text once, then asks one predicate per syntax until one accepts. Only the
 * JSON test really parses; the others look for substrings, so ordinary prose can satisfy them.
 */
#include "core/text/CodeSyntaxDetector.h"

#include "core/support/Unicode.h"
#include "core/text/StrictJson.h"
#include "core/text/TextScan.h"

#include <algorithm>
#include <array>
#include <string>

namespace tandle::CodeSyntaxDetector {

namespace {

using textscan::contains;

template <std::size_t N>
std::size_t markersIn(std::string_view text, const std::array<std::string_view, N>& markers) {
    // Counts how many different markers occur, not how often: "def a def b" scores 1 for "def ".
    return static_cast<std::size_t>(std::count_if(
        markers.begin(), markers.end(), [&](std::string_view m) { return contains(text, m); }));
}

bool isJson(std::string_view t) {
    // The bracket test spares most texts a parse and also keeps bare values such as 42 from
    // counting as JSON.
    const bool bracketed =
        (t.starts_with('{') && t.ends_with('}')) || (t.starts_with('[') && t.ends_with(']'));
    return bracketed && strictjson::parseDocument(t).has_value();
}

bool isHtml(std::string_view t) {
    if (!t.starts_with('<') || !contains(t, ">") || !(t.ends_with('>') || contains(t, "</")))
        return false;
    // Markup alone is not enough: "<p>hi</p>" passes the first test but has none of these three
    // tags.
    const std::string lower = unicode::toLower(t);
    return contains(lower, "<html") || contains(lower, "<div") || contains(lower, "<!doctype");
}

bool isSql(std::string_view t) {
    static constexpr std::array<std::string_view, 9> keywords = {
        "SELECT ",      "INSERT INTO ", "UPDATE ",   "DELETE FROM ", "CREATE TABLE ",
        "ALTER TABLE ", "WHERE ",       "GROUP BY ", "ORDER BY "};
    const std::string upper = unicode::toUpper(t);
    // "select a from b" scores only 1, as a lone FROM is no keyword here, so the second condition
    // catches it.
    return markersIn(upper, keywords) >= 2 ||
           (upper.starts_with("SELECT ") && contains(upper, " FROM "));
}

bool isSwift(std::string_view t) {
    static constexpr std::array<std::string_view, 9> markers = {
        "import SwiftUI", "import AppKit", "import Foundation", "func ",  "var body: some View",
        "struct ",        "enum ",         "guard let ",        "if let "};
    return markersIn(t, markers) >= 2 || contains(t, "import SwiftUI") ||
           contains(t, "var body: some View");
}

bool isPython(std::string_view t) {
    static constexpr std::array<std::string_view, 7> markers = {
        "def ", "import ", "from ", "elif ", "if __name__ ==", "print(", "class "};
    // A colon is required whatever the markers say; with one present, "def " alone is enough.
    if (!contains(t, ":"))
        return false;
    return markersIn(t, markers) >= 2 || contains(t, "def ");
}

bool isShell(std::string_view t) {
    static constexpr std::array<std::string_view, 9> commands = {
        "curl ", "git ", "npm ", "brew ", "sudo ", "cd ", "docker ", "chmod ", "export "};
    // A command counts at the very start or right after " && " or " | ", so "ls && npm test"
    // matches and "use git here" does not.
    return std::any_of(commands.begin(), commands.end(), [&](std::string_view command) {
        return t.starts_with(command) || contains(t, std::string(" && ") + std::string(command)) ||
               contains(t, std::string(" | ") + std::string(command));
    });
}

} // namespace

DetectedSyntax detectSyntax(std::string_view text) {
    // t views trimmed, which must outlive it. Trimming lets the predicates test the first and last
    // characters directly.
    const std::string trimmed = unicode::trimWhiteSpace(unicode::sanitizeUtf8(text));
    const std::string_view t = trimmed;
    if (t.empty())
        return DetectedSyntax::plainText;
    if (isJson(t))
        return DetectedSyntax::json;
    if (isHtml(t))
        return DetectedSyntax::html;
    if (isSql(t))
        return DetectedSyntax::sql;
    if (isSwift(t))
        return DetectedSyntax::swift;
    if (isPython(t))
        return DetectedSyntax::python;
    if (isShell(t))
        return DetectedSyntax::shell;
    return DetectedSyntax::plainText;
}

std::int64_t estimatedTokenCount(std::string_view text) {
    return estimatedTokenCount(static_cast<std::int64_t>(unicode::graphemeCount(text)));
}

std::int64_t estimatedTokenCount(std::int64_t characters) {
    if (characters <= 0)
        return 0;
    // Adding 3 makes the integer division round up: 4 characters give 1, 5 give 2.
    return std::max<std::int64_t>(1, (characters + 3) / 4);
}

} // namespace tandle::CodeSyntaxDetector
