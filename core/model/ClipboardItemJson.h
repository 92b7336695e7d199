#pragma once

#include "core/model/ClipboardItem.h"
#include "core/model/DecodeResult.h"

#include <nlohmann/json.hpp>

#include <string_view>
#include <vector>

// The JSON form of a history record, as the legacy history file holds it: keys named after the
// fields, UUIDs as text, dates as seconds since 2001-01-01 00:00:00 UTC.
namespace tandle {

// Writes the five fixed keys always and each optional field only when present. Strings go in
// as held: dump with error_handler_t::replace when they may hold invalid UTF-8.
nlohmann::json encodeJson(const ClipboardItem& item);

// Fails on a missing or malformed "id", "kind" or "createdAt", or on any present field of the
// wrong type; unknown keys are ignored and "isPinned" is read as the older "isFavorite".
DecodeResult<ClipboardItem> decodeClipboardItem(const nlohmann::json& object);

// A whole list: one record that fails makes the whole list fail.
DecodeResult<std::vector<ClipboardItem>> decodeClipboardItems(const nlohmann::json& array);
// The same from JSON text; text that is not JSON fails too.
DecodeResult<std::vector<ClipboardItem>> decodeClipboardItemsFromText(std::string_view jsonText);

} // namespace tandle
