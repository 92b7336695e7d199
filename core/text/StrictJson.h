#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

// Strict JSON reading and canonical writing for the syntax badge and the JSON transforms
// (internal to core/text).
namespace tandle::strictjson {

// Nesting deeper than this fails the parse, so deeply nested input never exhausts the stack.
inline constexpr std::size_t maxDepth = 512;

// An RFC 8259 document whose top level is an object or an array: no comments, no trailing
// commas, white space around it allowed. None on any failure.
std::optional<nlohmann::json> parseDocument(std::string_view utf8);

enum class Style { pretty, compact };
// Members ordered by key; "/" escaped as "\/"; other non-ASCII characters written as they are.
// Pretty: one member or element a line, two spaces a level, " : " between key and value.
std::string write(const nlohmann::json& value, Style style);

} // namespace tandle::strictjson
