#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Qt defines `emit` as an empty macro; keep this header readable after any Qt include. App code
// calls signals with operator() instead.
#pragma push_macro("emit")
#undef emit

namespace tandle {

// Disconnects its slot when destroyed. Move-only; a default one holds nothing.
class Connection {
public:
    Connection() = default;
    explicit Connection(std::function<void()> disconnect) : disconnect_(std::move(disconnect)) {}
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&& other) noexcept : disconnect_(std::exchange(other.disconnect_, {})) {}
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            disconnect();
            disconnect_ = std::exchange(other.disconnect_, {});
        }
        return *this;
    }
    ~Connection() { disconnect(); }

    void disconnect() {
        if (auto d = std::exchange(disconnect_, {}))
            d();
    }
    bool connected() const { return static_cast<bool>(disconnect_); }

private:
    std::function<void()> disconnect_;
};

// A list of entries called in connection order. Slots may connect or disconnect (themselves or
// others) while the signal is being emitted: a slot added during emission is first called by the
// next emission, a slot removed during emission is not called again, not even later in this one.
// Single-threaded, like everything that holds state on the main thread.
template <typename... Args> class Signal {
public:
    Signal() : state_(std::make_shared<State>()) {}
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    [[nodiscard]] Connection connect(std::function<void(Args...)> fn) {
        auto slot = std::make_shared<Slot>(Slot{std::move(fn), true});
        state_->entries.push_back(slot);
        std::weak_ptr<State> weakState = state_;
        std::weak_ptr<Slot> weakSlot = slot;
        return Connection([weakState, weakSlot] {
            auto s = weakSlot.lock();
            if (!s)
                return;
            s->alive = false;
            if (auto st = weakState.lock())
                st->removeDead();
        });
    }

    void emit(Args... args) const {
        auto state = state_; // keeps the slot list alive if the owner goes away mid-emission
        auto snapshot = state->entries;
        ++state->depth;
        for (const auto& slot : snapshot) {
            if (slot->alive)
                slot->fn(args...);
        }
        --state->depth;
        state->removeDead();
    }
    void operator()(Args... args) const { emit(std::forward<Args>(args)...); }

    std::size_t slotCount() const {
        std::size_t n = 0;
        for (const auto& s : state_->entries)
            n += s->alive ? 1 : 0;
        return n;
    }

private:
    struct Slot {
        std::function<void(Args...)> fn;
        bool alive;
    };
    struct State {
        std::vector<std::shared_ptr<Slot>> entries;
        int depth = 0;
        void removeDead() {
            if (depth > 0)
                return;
            std::erase_if(entries, [](const auto& s) { return !s->alive; });
        }
    };
    std::shared_ptr<State> state_;
};

} // namespace tandle

#pragma pop_macro("emit")
