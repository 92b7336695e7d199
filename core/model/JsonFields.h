#pragma once

#include "core/support/Date.h"
#include "core/support/Uuid.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Readers and writers of the legacy JSON form's field types. A reader gives nothing and sets
// `error` when the value under `key` is missing (for required fields) or malformed.
namespace tandle::json_fields {

// The value under `key`, or null when the key is missing.
const nlohmann::json& member(const nlohmann::json& object, std::string_view key);

std::optional<Uuid> requiredUuid(const nlohmann::json& object, std::string_view key,
                                 std::string& error);
std::optional<std::string> requiredString(const nlohmann::json& object, std::string_view key,
                                          std::string& error);
// A number of seconds since the 2001 reference date; no other date form is read.
std::optional<Date> requiredDate(const nlohmann::json& object, std::string_view key,
                                 std::string& error);

// Missing or null gives nothing without an error.
std::optional<std::string> optionalString(const nlohmann::json& object, std::string_view key,
                                          std::string& error);
std::optional<Uuid> optionalUuid(const nlohmann::json& object, std::string_view key,
                                 std::string& error);
std::optional<std::int64_t> optionalInt64(const nlohmann::json& object, std::string_view key,
                                          std::string& error);
std::optional<bool> optionalBool(const nlohmann::json& object, std::string_view key,
                                 std::string& error);

inline nlohmann::json dateValue(Date date) {
    return date.secondsSinceReferenceDate();
}

} // namespace tandle::json_fields
