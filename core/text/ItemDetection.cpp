/*
 * Runs the SmartDetector on a clipboard item only when its kind is text and it holds a text;
 * anything else gives an empty result.
 */
#include "core/text/ItemDetection.h"

#include "core/text/SmartDetector.h"

namespace tandle {

std::optional<DetectedColor> detectedColor(const ClipboardItem& item) {
    if (item.kind != ItemKind::text || !item.text)
        return std::nullopt;
    return SmartDetector::detectColor(*item.text);
}

std::vector<DirectAction> directActions(const ClipboardItem& item) {
    if (item.kind != ItemKind::text || !item.text)
        return {};
    return SmartDetector::detectDirectActions(*item.text);
}

} // namespace tandle
