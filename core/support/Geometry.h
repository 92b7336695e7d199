#pragma once

#include <algorithm>

namespace tandle {

// Plain geometry in points, y axis pointing up (origin at the bottom left), as the placement
// formulas are written. The app flips it once at the window-system boundary.
struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    static constexpr Rect make(double x, double y, double w, double h) { return {{x, y}, {w, h}}; }
    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    bool contains(Point p) const {
        return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
    }
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace tandle
