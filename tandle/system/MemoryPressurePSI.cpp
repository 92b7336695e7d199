#include "tandle/system/MemoryPressurePSI.h"

#include "core/support/Log.h"

#include <QFile>
#include <QSocketNotifier>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tandle {

namespace {

// The 10-second average of the line starting with `kind` ("some" or "full"); none without one.
std::optional<double> average10(const QByteArray& file, const QByteArray& kind) {
    for (const QByteArray& line : file.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.isEmpty() || fields.front() != kind)
            continue;
        for (const QByteArray& field : fields) {
            if (!field.startsWith("avg10="))
                continue;
            bool ok = false;
            const double value = field.mid(6).toDouble(&ok);
            if (ok)
                return value;
        }
    }
    return std::nullopt;
}

} // namespace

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

std::optional<MemoryPressureLevel> MemoryPressurePSI::levelOf(const QByteArray& pressureFile) {
    if (average10(pressureFile, "full").value_or(0) >= criticalFullPercent)
        return MemoryPressureLevel::critical;
    if (average10(pressureFile, "some").value_or(0) >= warningSomePercent)
        return MemoryPressureLevel::warning;
    return std::nullopt;
}

bool MemoryPressurePSI::addTrigger(const char* text) {
    auto trigger = std::make_unique<Trigger>();
    trigger->fd = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (trigger->fd < 0)
        return false;
    // The trigger string is written with its terminating NUL, as the kernel expects.
    if (::write(trigger->fd, text, std::strlen(text) + 1) < 0)
        return false;
    // A trigger fires as POLLPRI, which Qt reports as an exception notice.
    trigger->notifier = std::make_unique<QSocketNotifier>(trigger->fd, QSocketNotifier::Exception);
    QObject::connect(trigger->notifier.get(), &QSocketNotifier::activated, trigger->notifier.get(),
                     [this] { woken(); });
    triggers_.push_back(std::move(trigger));
    return true;
}

void MemoryPressurePSI::woken() {
    QFile file(path_);
    if (!handler_ || !file.open(QIODevice::ReadOnly))
        return;
    if (const auto level = levelOf(file.readAll()))
        handler_(*level);
}

bool MemoryPressurePSI::start(Handler handler) {
    handler_ = std::move(handler);
    triggers_.clear();
    // A tenth of the longest window an unprivileged process may ask for wakes the program; a
    // trigger fires at most once a window while the stall lasts, so the averages are read again.
    const bool some = addTrigger("some 1000000 10000000");
    const bool full = addTrigger("full 1000000 10000000");
    if (!some && !full)
        Log::info("Clipboard", "No memory pressure signal on this system");
    return some || full;
}

} // namespace tandle
