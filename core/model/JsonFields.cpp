/*
 * Reads typed fields out of a JSON object for the record and tag decoders. The readers look a key
 * up through one function that turns a missing key into null, then check the type before
 * converting. The required text and UUID readers test for null themselves and leave the rest to
 * their optional counterparts. Problems go into a string shared by a whole record, where the first
 * one stays.
 */
#include "core/model/JsonFields.h"

#include <limits>

namespace tandle::json_fields {

namespace {

std::string wrongType(std::string_view key, std::string_view expected) {
    return std::string("\"").append(key).append("\" is not ").append(expected);
}

std::string missing(std::string_view key) {
    return std::string("\"").append(key).append("\" is missing");
}

// Keeps the first problem found, the one a reader of the file should fix first.
void fail(std::string& error, std::string message) {
    if (error.empty())
        error = std::move(message);
}

} // namespace

const nlohmann::json& member(const nlohmann::json& object, std::string_view key) {
    // Static, so that the reference returned for a missing key stays valid after the call.
    // Otherwise the result refers into `object` and lasts no longer than it does.
    static const nlohmann::json null;
    auto it = object.find(key);
    return it == object.end() ? null : *it;
}

std::optional<std::string> optionalString(const nlohmann::json& object, std::string_view key,
                                          std::string& error) {
    const auto& value = member(object, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string()) {
        fail(error, wrongType(key, "a string"));
        return std::nullopt;
    }
    return value.get<std::string>();
}

std::optional<std::string> requiredString(const nlohmann::json& object, std::string_view key,
                                          std::string& error) {
    // An explicit null counts as missing, while an empty string passes as a value.
    if (member(object, key).is_null()) {
        fail(error, missing(key));
        return std::nullopt;
    }
    // Null is ruled out by now, so an empty result from here comes with an error set.
    return optionalString(object, key, error);
}

std::optional<Uuid> optionalUuid(const nlohmann::json& object, std::string_view key,
                                 std::string& error) {
    const auto text = optionalString(object, key, error);
    // Either the key was absent or optionalString has already reported the wrong type, so nothing
    // is added here.
    if (!text)
        return std::nullopt;
    auto uuid = Uuid::parse(*text);
    if (!uuid)
        fail(error, wrongType(key, "a UUID"));
    return uuid;
}

std::optional<Uuid> requiredUuid(const nlohmann::json& object, std::string_view key,
                                 std::string& error) {
    if (member(object, key).is_null()) {
        fail(error, missing(key));
        return std::nullopt;
    }
    return optionalUuid(object, key, error);
}

std::optional<Date> requiredDate(const nlohmann::json& object, std::string_view key,
                                 std::string& error) {
    const auto& value = member(object, key);
    if (value.is_null()) {
        fail(error, missing(key));
        return std::nullopt;
    }
    // Whole and fractional numbers both pass; 0 stands for the reference date itself. A date
    // written as text is refused.
    if (!value.is_number()) {
        fail(error, wrongType(key, "a number of seconds"));
        return std::nullopt;
    }
    return Date::fromReferenceDate(value.get<double>());
}

std::optional<std::int64_t> optionalInt64(const nlohmann::json& object, std::string_view key,
                                          std::string& error) {
    const auto& value = member(object, key);
    if (value.is_null())
        return std::nullopt;
    // This comes first because unsigned numbers also pass the integer test below, and get would
    // then wrap: 9223372036854775808 would turn into a negative size.
    if (value.is_number_unsigned() &&
        value.get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        fail(error, wrongType(key, "a 64-bit integer"));
        return std::nullopt;
    }
    // A number written with a fraction or exponent is held as floating point, so 12.0 is refused
    // although its value is whole.
    if (!value.is_number_integer()) {
        fail(error, wrongType(key, "an integer"));
        return std::nullopt;
    }
    return value.get<std::int64_t>();
}

std::optional<bool> optionalBool(const nlohmann::json& object, std::string_view key,
                                 std::string& error) {
    const auto& value = member(object, key);
    if (value.is_null())
        return std::nullopt;
    // No conversion is tried: 0, 1 and "true" are errors.
    if (!value.is_boolean()) {
        fail(error, wrongType(key, "a Boolean"));
        return std::nullopt;
    }
    return value.get<bool>();
}

} // namespace tandle::json_fields
