/*
 * Writes an annotation element as a JSON object and reads one back. Decoding takes the fields one
 * after another through small readers that share a single error string and return an optional. The
 * element is built only if that string is still empty at the end, and the optionals are then
 * dereferenced without another check. A reader that returns nothing must therefore leave a message
 * behind.
 */
#include "core/annotation/AnnotationElementJson.h"

#include "core/model/JsonFields.h"

namespace tandle {

namespace fields = json_fields;

namespace {

nlohmann::json pointValue(Point p) {
    return nlohmann::json::array({p.x, p.y});
}

// The first message wins, so the failure names the earliest bad field in reading order. Later
// readers can call this freely without hiding it.
void fail(std::string& error, std::string message) {
    if (error.empty())
        error = std::move(message);
}

std::optional<Point> readPoint(const nlohmann::json& value) {
    // The type and size are tested before indexing, since indexing a const JSON array past its end
    // is undefined. Integers count as numbers: [3, 4.5] is read, while [3] and [3, null] are not.
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
        return std::nullopt;
    return Point{value[0].get<double>(), value[1].get<double>()};
}

std::optional<Point> requiredPoint(const nlohmann::json& object, std::string_view key,
                                   std::string& error) {
    auto point = readPoint(fields::member(object, key));
    if (!point)
        fail(error, std::string("\"").append(key).append("\" is not an [x, y] pair"));
    return point;
}

std::optional<std::vector<Point>> requiredPoints(const nlohmann::json& object, std::string& error) {
    const auto& value = fields::member(object, "points");
    std::vector<Point> points;
    if (value.is_array()) {
        points.reserve(value.size());
        for (const auto& entry : value) {
            auto point = readPoint(entry);
            if (!point)
                break;
            points.push_back(*point);
        }
        // The loop stops at the first bad entry, so equal sizes mean that all were read. [[0, 0],
        // [1]] gives one point out of two and is rejected, not shortened; an empty array passes as
        // an empty path.
        if (points.size() == value.size())
            return points;
    }
    fail(error, "\"points\" is not an array of [x, y] pairs");
    return std::nullopt;
}

std::optional<double> requiredNumber(const nlohmann::json& object, std::string_view key,
                                     std::string& error) {
    const auto& value = fields::member(object, key);
    if (!value.is_number()) {
        fail(error, std::string("\"").append(key).append("\" is not a number"));
        return std::nullopt;
    }
    return value.get<double>();
}

// Makes an optional field required. The inner reader runs first, as an argument, so a message
// about a wrong type comes from it; this adds one only when the member reads as null.
template <typename T>
std::optional<T> required(std::optional<T> value, const nlohmann::json& object,
                          std::string_view key, std::string& error) {
    if (!value && fields::member(object, key).is_null())
        fail(error, std::string("\"").append(key).append("\" is missing"));
    return value;
}

} // namespace

nlohmann::json encodeJson(const AnnotationElement& element) {
    // Created as an array so that an empty path is written as [] and not as null, which decoding
    // would refuse.
    auto points = nlohmann::json::array();
    for (const auto& p : element.points)
        points.push_back(pointValue(p));
    return {{"id", element.id.toString()},
            {"tool", rawValue(element.tool)},
            {"startPoint", pointValue(element.startPoint)},
            {"endPoint", pointValue(element.endPoint)},
            {"points", std::move(points)},
            {"colorHex", element.colorHex},
            {"strokeWidth", element.strokeWidth},
            {"filled", element.filled},
            {"text", element.text},
            {"stepNumber", element.stepNumber}};
}

DecodeResult<AnnotationElement> decodeAnnotationElement(const nlohmann::json& object) {
    using Result = DecodeResult<AnnotationElement>;
    if (!object.is_object())
        return Result::failure("an annotation element is not a JSON object");
    std::string error;
    auto id = fields::requiredUuid(object, "id", error);
    auto toolName = fields::requiredString(object, "tool", error);
    std::optional<AnnotationTool> tool;
    if (toolName) {
        tool = annotationToolFromRawValue(*toolName);
        // An unknown name is an error too, so `tool` can be empty only when a message has been
        // set.
        if (!tool)
            fail(error, "\"tool\" names no tool: " + *toolName);
    }
    auto start = requiredPoint(object, "startPoint", error);
    auto end = requiredPoint(object, "endPoint", error);
    auto points = requiredPoints(object, error);
    auto colorHex = fields::requiredString(object, "colorHex", error);
    auto strokeWidth = requiredNumber(object, "strokeWidth", error);
    auto filled = required(fields::optionalBool(object, "filled", error), object, "filled", error);
    auto text = fields::requiredString(object, "text", error);
    auto stepNumber =
        required(fields::optionalInt64(object, "stepNumber", error), object, "stepNumber", error);
    if (!error.empty())
        return Result::failure(error);
    // The values follow the declaration order of the struct's fields. Swapping two of the same
    // type, such as start and end, would still compile.
    return Result::success(AnnotationElement{*id, *tool, *start, *end, std::move(*points),
                                             std::move(*colorHex), *strokeWidth, *filled,
                                             std::move(*text), *stepNumber});
}

} // namespace tandle
