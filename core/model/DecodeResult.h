#pragma once

#include <optional>
#include <string>
#include <utility>

namespace tandle {

// The outcome of decoding outside data: a value, or the reason there is none.
template <typename T> class DecodeResult {
public:
    static DecodeResult success(T value) {
        DecodeResult r;
        r.value_ = std::move(value);
        return r;
    }
    static DecodeResult failure(std::string error) {
        DecodeResult r;
        r.error_ = std::move(error);
        return r;
    }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    // Only when ok().
    const T& value() const& { return *value_; }
    T&& value() && { return std::move(*value_); }
    const T* operator->() const { return &*value_; }
    const T& operator*() const { return *value_; }
    // Empty when ok().
    const std::string& error() const { return error_; }

private:
    DecodeResult() = default;
    std::optional<T> value_;
    std::string error_;
};

} // namespace tandle
