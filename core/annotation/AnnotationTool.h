#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tandle {

// The editor's current tool, which also names the kind of each annotation element. `select`
// and `crop` make no element.
enum class AnnotationTool {
    select,
    arrow,
    rectangle,
    oval,
    pixelate,
    blur,
    stepBadge,
    text,
    pen,
    highlighter,
    crop
};

inline constexpr std::array<AnnotationTool, 11> allAnnotationTools{
    AnnotationTool::select,      AnnotationTool::arrow,    AnnotationTool::rectangle,
    AnnotationTool::oval,        AnnotationTool::pixelate, AnnotationTool::blur,
    AnnotationTool::stepBadge,   AnnotationTool::text,     AnnotationTool::pen,
    AnnotationTool::highlighter, AnnotationTool::crop};

// The case name, which is also the tool's identity and its JSON form.
std::string_view rawValue(AnnotationTool tool);
// Case-sensitive; none for any other text.
std::optional<AnnotationTool> annotationToolFromRawValue(std::string_view raw);

// Arrow, rectangle and oval.
bool isShape(AnnotationTool tool);
// Pixelate and blur.
bool isRedaction(AnnotationTool tool);

} // namespace tandle
