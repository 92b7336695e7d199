#pragma once

#include "tandle/platform/FrontmostApplication.h"

namespace tandle::test {

// The application in front is whatever the test sets; each question is counted.
class FakeFrontmostApplication final : public FrontmostApplication {
public:
    std::optional<FrontApplication> app;
    int questions = 0;

    void set(const QString& bundleId, const QString& name) {
        app = FrontApplication{bundleId, name, 0};
    }
    std::optional<FrontApplication> current() override {
        ++questions;
        return app;
    }
};

} // namespace tandle::test
