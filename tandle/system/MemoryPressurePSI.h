#pragma once

#include "tandle/system/MemoryPressureSource.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;

namespace tandle {

// Linux pressure stall information on /proc/pressure/memory. Triggers wake the program when tasks
// stalled on memory for a tenth of a 10-second window; it then reads the file's 10-second
// averages and reports only real pressure (`levelOf`): a busy machine with memory to spare
// stalls now and then for a moment (page cache reclaimed under heavy I/O), far below these.
class MemoryPressurePSI final : public MemoryPressureSource {
public:
    // Percent of the last 10 seconds: some task waiting on memory is a warning; every task
    // waiting at once is critical.
    static constexpr double warningSomePercent = 20.0;
    static constexpr double criticalFullPercent = 20.0;

    explicit MemoryPressurePSI(QString path = QStringLiteral("/proc/pressure/memory"));
    ~MemoryPressurePSI() override;

    bool start(Handler handler) override;

    // The level the pressure file's text says, by its "avg10" figures; none below a warning or
    // for a text that is not such a file.
    static std::optional<MemoryPressureLevel> levelOf(const QByteArray& pressureFile);

private:
    struct Trigger;
    bool addTrigger(const char* text);
    void woken();

    QString path_;
    Handler handler_;
    std::vector<std::unique_ptr<Trigger>> triggers_;
};

} // namespace tandle
