#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tandle {

// A draggable point of an element's bounds (or of an arrow's ends). The crop box uses the first
// eight cases.
enum class AnnotationResizeHandle {
    topLeading,     // (minX, minY)
    topTrailing,    // (maxX, minY)
    bottomLeading,  // (minX, maxY)
    bottomTrailing, // (maxX, maxY)
    top,
    bottom,
    leading,
    trailing,
    startPoint, // an arrow's tail
    endPoint    // an arrow's head
};

inline constexpr std::array<AnnotationResizeHandle, 10> allAnnotationResizeHandles{
    AnnotationResizeHandle::topLeading,    AnnotationResizeHandle::topTrailing,
    AnnotationResizeHandle::bottomLeading, AnnotationResizeHandle::bottomTrailing,
    AnnotationResizeHandle::top,           AnnotationResizeHandle::bottom,
    AnnotationResizeHandle::leading,       AnnotationResizeHandle::trailing,
    AnnotationResizeHandle::startPoint,    AnnotationResizeHandle::endPoint};

std::string_view rawValue(AnnotationResizeHandle handle);
// Case-sensitive; none for any other text.
std::optional<AnnotationResizeHandle> annotationResizeHandleFromRawValue(std::string_view raw);

} // namespace tandle
