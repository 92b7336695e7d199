#pragma once

#include <QImage>
#include <QString>

class QPainter;
class QRectF;
class QColor;

namespace tandle {

// The small disc on the status icon that tells how many items a running paste stack still
// holds, or that it loops.
struct StackBadgeContent {
    enum class Kind { count, loop };
    Kind kind = Kind::count;
    int count = 0;

    static StackBadgeContent items(int n) { return {Kind::count, n}; }
    static StackBadgeContent looping() { return {Kind::loop, 0}; }
    bool operator==(const StackBadgeContent& other) const {
        return kind == other.kind && count == other.count;
    }
    bool operator!=(const StackBadgeContent& other) const { return !(*this == other); }
};

namespace stack_badge {

// The badge's edge on the 18-point icon grid; it sits in the bottom trailing corner.
inline constexpr double sizePoints = 12.0;
inline constexpr double fontPoints = 8.0;

// "9+" above nine, else the number.
QString countText(int count);

// Draws the badge filling `bounds`: an accent disc with the count or the loop symbol in white.
void draw(QPainter& painter, const QRectF& bounds, const StackBadgeContent& content,
          const QColor& accent);

// The icon with the badge in its bottom right corner (12/18 of its edge).
QImage overlay(const QImage& icon, const StackBadgeContent& content, const QColor& accent);

} // namespace stack_badge

} // namespace tandle
