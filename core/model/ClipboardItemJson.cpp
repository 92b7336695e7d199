/*
 * Converts history records to and from JSON objects. Decoding passes one error string through the
 * field readers, which go on after a problem, and looks at it once at the end. Text is parsed
 * first, then the array is walked record by record, and the first failing record ends the walk
 * with its index in the message.
 */
#include "core/model/ClipboardItemJson.h"

#include "core/model/JsonFields.h"

namespace tandle {

using nlohmann::json;
namespace fields = json_fields;

namespace {

// An absent value leaves its key out instead of writing null; the optional readers treat both the
// same way.
template <typename T> void putIfPresent(json& object, const char* key, const std::optional<T>& v) {
    if (v)
        object[key] = *v;
}

std::optional<ItemKind> readKind(const json& object, std::string& error) {
    auto raw = fields::requiredString(object, "kind", error);
    if (!raw)
        return std::nullopt;
    auto kind = itemKindFromRawValue(*raw);
    // The error may already hold an earlier problem, such as a bad "id", and that first one is
    // kept.
    if (!kind && error.empty())
        error = "\"kind\" names no item kind: " + *raw;
    return kind;
}

// "isFavorite" wins when present; the legacy "isPinned" counts only as a Boolean and never fails.
bool readFavorite(const json& object, std::string& error) {
    // The test is for presence, not truth: "isFavorite" false with "isPinned" true gives false. A
    // wrongly typed "isFavorite" falls through to the older key, but the error it set still fails
    // the record.
    if (auto favorite = fields::optionalBool(object, "isFavorite", error))
        return *favorite;
    const auto& pinned = fields::member(object, "isPinned");
    return pinned.is_boolean() && pinned.get<bool>();
}

} // namespace

json encodeJson(const ClipboardItem& item) {
    json object = json::object();
    object["id"] = item.id.toString();
    object["kind"] = std::string(rawValue(item.kind));
    putIfPresent(object, "text", item.text);
    putIfPresent(object, "ocrText", item.ocrText);
    putIfPresent(object, "imageFilename", item.imageFilename);
    putIfPresent(object, "filePath", item.filePath);
    putIfPresent(object, "fileName", item.fileName);
    putIfPresent(object, "fileSize", item.fileSize);
    object["createdAt"] = fields::dateValue(item.createdAt);
    putIfPresent(object, "sourceBundleID", item.sourceBundleID);
    putIfPresent(object, "sourceAppName", item.sourceAppName);
    putIfPresent(object, "originalPath", item.originalPath);
    object["isFavorite"] = item.isFavorite;
    putIfPresent(object, "imagePixelSize", item.imagePixelSize);
    // Written by hand because the id has to become text first, which putIfPresent does not do.
    if (item.folderID)
        object["folderID"] = item.folderID->toString();
    object["isTextTruncated"] = item.isTextTruncated;
    return object;
}

DecodeResult<ClipboardItem> decodeClipboardItem(const json& object) {
    if (!object.is_object())
        return DecodeResult<ClipboardItem>::failure("a record is not a JSON object");
    std::string error;
    ClipboardItem item;
    // The three required values stay in optionals until the error check, since they may be empty
    // here.
    auto id = fields::requiredUuid(object, "id", error);
    auto kind = readKind(object, error);
    auto createdAt = fields::requiredDate(object, "createdAt", error);
    item.text = fields::optionalString(object, "text", error);
    item.ocrText = fields::optionalString(object, "ocrText", error);
    item.imageFilename = fields::optionalString(object, "imageFilename", error);
    item.filePath = fields::optionalString(object, "filePath", error);
    item.fileName = fields::optionalString(object, "fileName", error);
    item.fileSize = fields::optionalInt64(object, "fileSize", error);
    item.sourceBundleID = fields::optionalString(object, "sourceBundleID", error);
    item.sourceAppName = fields::optionalString(object, "sourceAppName", error);
    item.originalPath = fields::optionalString(object, "originalPath", error);
    item.isFavorite = readFavorite(object, error);
    item.imagePixelSize = fields::optionalString(object, "imagePixelSize", error);
    item.folderID = fields::optionalUuid(object, "folderID", error);
    // A record without this key counts as holding its full text.
    item.isTextTruncated = fields::optionalBool(object, "isTextTruncated", error).value_or(false);
    // This must come before the dereferences below. A required reader that returns nothing has set
    // the error, so an empty error means that id, kind and createdAt hold values. A new required
    // field has to keep to that.
    if (!error.empty())
        return DecodeResult<ClipboardItem>::failure(error);
    item.id = *id;
    item.kind = *kind;
    item.createdAt = *createdAt;
    return DecodeResult<ClipboardItem>::success(std::move(item));
}

DecodeResult<std::vector<ClipboardItem>> decodeClipboardItems(const json& array) {
    using Result = DecodeResult<std::vector<ClipboardItem>>;
    if (!array.is_array())
        return Result::failure("the history is not a JSON array");
    std::vector<ClipboardItem> items;
    items.reserve(array.size());
    for (std::size_t i = 0; i < array.size(); ++i) {
        auto item = decodeClipboardItem(array[i]);
        // The index counts from zero, so a fault in the second record reads "record 1: ...".
        if (!item)
            return Result::failure("record " + std::to_string(i) + ": " + item.error());
        // Calling value() on an rvalue picks the overload that moves the record out, which spares
        // copying its strings.
        items.push_back(std::move(item).value());
    }
    return Result::success(std::move(items));
}

DecodeResult<std::vector<ClipboardItem>> decodeClipboardItemsFromText(std::string_view jsonText) {
    // With exceptions off, malformed text yields a discarded value instead of a throw. It is
    // tested before decoding, which would otherwise report it as not being an array.
    auto document = json::parse(jsonText, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded())
        return DecodeResult<std::vector<ClipboardItem>>::failure("the history is not valid JSON");
    return decodeClipboardItems(document);
}

} // namespace tandle
