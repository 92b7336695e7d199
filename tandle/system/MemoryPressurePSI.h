#pragma once

#include "tandle/system/MemoryPressureSource.h"

#include <QString>

#include <memory>
#include <vector>

class QSocketNotifier;

namespace tandle {

// Linux pressure stall information: triggers on /proc/pressure/memory. Some tasks stalled on
// memory for 10% of a 2-second window is a warning; all tasks stalled that long is critical.
// The 2-second window is the shortest an unprivileged process may ask for.
class MemoryPressurePSI final : public MemoryPressureSource {
public:
    explicit MemoryPressurePSI(QString path = QStringLiteral("/proc/pressure/memory"));
    ~MemoryPressurePSI() override;

    bool start(Handler handler) override;

private:
    struct Trigger;
    bool addTrigger(MemoryPressureLevel level, const char* spec);

    QString path_;
    Handler handler_;
    std::vector<std::unique_ptr<Trigger>> triggers_;
};

} // namespace tandle
