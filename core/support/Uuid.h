#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tandle {

// A 128-bit identifier. Written as upper-case canonical 8-4-4-4-12 text; read in either case.
class Uuid {
public:
    Uuid() = default; // the nil UUID
    explicit Uuid(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}

    // A random (version 4) UUID.
    static Uuid generate();
    // Canonical 36-character form only, either case; anything else gives nothing.
    static std::optional<Uuid> parse(std::string_view text);

    std::string toString() const;
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }
    bool isNil() const;

    friend bool operator==(const Uuid& a, const Uuid& b) { return a.bytes_ == b.bytes_; }
    friend bool operator!=(const Uuid& a, const Uuid& b) { return !(a == b); }
    friend bool operator<(const Uuid& a, const Uuid& b) { return a.bytes_ < b.bytes_; }

private:
    std::array<std::uint8_t, 16> bytes_{};
};

} // namespace tandle

template <> struct std::hash<tandle::Uuid> {
    std::size_t operator()(const tandle::Uuid& u) const noexcept;
};
