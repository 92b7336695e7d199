#pragma once

#include "core/support/Clock.h"
#include "core/support/ManualExecutor.h"
#include "support/TempDir.h"
#include "tandle/platform/UserDefaults.h"

#include <QString>

#include <memory>

namespace tandle::test {

// Settings in a file of `dir`; opening it again gives back what was written.
inline std::unique_ptr<UserDefaults> openSettings(const TempDir& dir) {
    return UserDefaults::openFile(QString::fromStdString((dir / "settings.ini").string()));
}

// Settings in a temp folder, a frozen clock and a manual executor that moves it: nothing runs
// and no time passes until the test says so.
struct SettingsFixture {
    TempDir dir;
    std::unique_ptr<UserDefaults> defaults = openSettings(dir);
    FakeClock clock;
    ManualExecutor executor{&clock};
};

} // namespace tandle::test
