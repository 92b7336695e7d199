#pragma once

namespace tandle {

// A point in time as seconds since 1970-01-01 00:00:00 UTC, kept as a double so that what the
// database stores reads back to the exact same instant.
struct Date {
    double secondsSince1970 = 0;

    // 2001-01-01 00:00:00 UTC, the epoch of the legacy JSON history's dates.
    static constexpr double referenceDateOffset = 978307200.0;

    static constexpr Date fromSecondsSince1970(double s) { return Date{s}; }
    static constexpr Date fromReferenceDate(double secondsSince2001) {
        return Date{secondsSince2001 + referenceDateOffset};
    }
    constexpr double secondsSinceReferenceDate() const {
        return secondsSince1970 - referenceDateOffset;
    }
    constexpr Date addingSeconds(double s) const { return Date{secondsSince1970 + s}; }
    constexpr double secondsSince(Date other) const {
        return secondsSince1970 - other.secondsSince1970;
    }

    // Spelled out rather than <=>: moc cannot read <compare> when an app header includes this one.
    friend constexpr bool operator==(Date a, Date b) {
        return a.secondsSince1970 == b.secondsSince1970;
    }
    friend constexpr bool operator!=(Date a, Date b) { return !(a == b); }
    friend constexpr bool operator<(Date a, Date b) {
        return a.secondsSince1970 < b.secondsSince1970;
    }
    friend constexpr bool operator>(Date a, Date b) { return b < a; }
    friend constexpr bool operator<=(Date a, Date b) { return !(b < a); }
    friend constexpr bool operator>=(Date a, Date b) { return !(a < b); }
};

} // namespace tandle
