/*
 * Converts a tag to and from a JSON object with three required keys. Decoding runs the three
 * readers on one error string and builds the tag only if that stayed empty.
 */
#include "core/model/CustomTagJson.h"

#include "core/model/JsonFields.h"

namespace tandle {

namespace fields = json_fields;

nlohmann::json encodeJson(const CustomTag& tag) {
    // Each inner pair starts with a string, so the library builds an object and not an array of
    // arrays.
    return {{"id", tag.id.toString()},
            {"name", tag.name},
            {"createdAt", fields::dateValue(tag.createdAt)}};
}

DecodeResult<CustomTag> decodeCustomTag(const nlohmann::json& object) {
    if (!object.is_object())
        return DecodeResult<CustomTag>::failure("a tag is not a JSON object");
    std::string error;
    auto id = fields::requiredUuid(object, "id", error);
    auto name = fields::requiredString(object, "name", error);
    auto createdAt = fields::requiredDate(object, "createdAt", error);
    // Once the error is known to be empty, the three optionals hold values and can be
    // dereferenced.
    if (!error.empty())
        return DecodeResult<CustomTag>::failure(error);
    return DecodeResult<CustomTag>::success(CustomTag{*id, std::move(*name), *createdAt});
}

} // namespace tandle
