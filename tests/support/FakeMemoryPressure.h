#pragma once

#include "tandle/system/MemoryPressureSource.h"

namespace tandle::test {

// A pressure source the test fires by hand.
class FakeMemoryPressure final : public MemoryPressureSource {
public:
    bool available = true;
    int starts = 0;

    bool start(Handler handler) override {
        ++starts;
        handler_ = std::move(handler);
        return available;
    }
    void fire(MemoryPressureLevel level) {
        if (handler_)
            handler_(level);
    }

private:
    Handler handler_;
};

} // namespace tandle::test
