#include "tandle/system/MemoryPressurePSI.h"

#include "core/support/Log.h"

#include <QFile>
#include <QSocketNotifier>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tandle {

struct MemoryPressurePSI::Trigger {
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    ~Trigger() {
        notifier.reset();
        if (fd >= 0)
            ::close(fd);
    }
};

MemoryPressurePSI::MemoryPressurePSI(QString path) : path_(std::move(path)) {}

MemoryPressurePSI::~MemoryPressurePSI() = default;

bool MemoryPressurePSI::addTrigger(MemoryPressureLevel level, const char* spec) {
    auto trigger = std::make_unique<Trigger>();
    trigger->fd = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (trigger->fd < 0)
        return false;
    // The trigger string is written with its terminating NUL, as the kernel expects.
    if (::write(trigger->fd, spec, std::strlen(spec) + 1) < 0)
        return false;
    // A trigger fires as POLLPRI, which Qt reports as an exception notice.
    trigger->notifier = std::make_unique<QSocketNotifier>(trigger->fd, QSocketNotifier::Exception);
    QObject::connect(trigger->notifier.get(), &QSocketNotifier::activated, trigger->notifier.get(),
                     [this, level] {
                         if (handler_)
                             handler_(level);
                     });
    triggers_.push_back(std::move(trigger));
    return true;
}

bool MemoryPressurePSI::start(Handler handler) {
    handler_ = std::move(handler);
    triggers_.clear();
    const bool warning = addTrigger(MemoryPressureLevel::warning, "some 200000 2000000");
    const bool critical = addTrigger(MemoryPressureLevel::critical, "full 200000 2000000");
    if (!warning && !critical)
        Log::info("Clipboard", "No memory pressure signal on this system");
    return warning || critical;
}

} // namespace tandle
