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
// set or mutate with the new value, or, while a Hold lives, once when the last hold ends.
template <typename T> class Published {
public:
    // Keeps `changed` back while an owner's operation is under way, so that observers only see
    // its final state; the last hold to end fires once when anything changed meanwhile.
    class [[nodiscard]] Hold {
    public:
        explicit Hold(Published& owner) : owner_(owner) { ++owner_.holds_; }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() {
            if (--owner_.holds_ == 0 && std::exchange(owner_.heldBack_, false))
                owner_.changed.emit(owner_.value_);
        }

    private:
        Published& owner_;
    };

    Published() = default;
    explicit Published(T initial) : value_(std::move(initial)) {}

    const T& get() const { return value_; }
    const T& operator()() const { return value_; }

    void set(T value) {
        value_ = std::move(value);
        notify();
    }

    // Changes the value in place, then notifies once.
    void mutate(const std::function<void(T&)>& fn) {
        fn(value_);
        notify();
    }

    Signal<const T&> changed;

private:
    void notify() {
        if (holds_ > 0)
            heldBack_ = true;
        else
            changed.emit(value_);
    }

    T value_{};
    int holds_ = 0;
    bool heldBack_ = false;
};

} // namespace tandle

#pragma pop_macro("emit")
