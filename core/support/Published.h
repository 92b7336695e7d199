#pragma once

#include "core/support/Signal.h"

#include <functional>
#include <utility>

// Qt defines `emit` as an empty macro; keep this header readable after any Qt include. App code
// calls signals with operator() instead.
#pragma push_macro("emit")
#undef emit

namespace tandle {

// An observable value: views read it and subscribe to `changed`, which fires after every
// set or mutate with the new value.
template <typename T> class Published {
public:
    Published() = default;
    explicit Published(T initial) : value_(std::move(initial)) {}

    const T& get() const { return value_; }
    const T& operator()() const { return value_; }

    void set(T value) {
        value_ = std::move(value);
        changed.emit(value_);
    }

    // Changes the value in place, then notifies once.
    void mutate(const std::function<void(T&)>& fn) {
        fn(value_);
        changed.emit(value_);
    }

    Signal<const T&> changed;

private:
    T value_{};
};

} // namespace tandle

#pragma pop_macro("emit")
