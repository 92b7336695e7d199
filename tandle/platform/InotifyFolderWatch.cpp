/*
 * Reports files completed in one folder, using inotify. Starting opens a non-blocking descriptor
 * once, puts a watch on it and has a socket notifier call the reader from the event loop; the
 * reader drains the queue and hands file names to the callback. The current watch number decides
 * which events still count, so changing folders needs no new descriptor.
 */
#include "tandle/platform/InotifyFolderWatch.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include <sys/inotify.h>
#include <unistd.h>

namespace tandle {

InotifyFolderWatch::InotifyFolderWatch() = default;

InotifyFolderWatch::~InotifyFolderWatch() {
    // The notifier must go before the descriptor it listens to is closed.
    notifier_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

bool InotifyFolderWatch::start(const QString& folder) {
    const QByteArray native = QFile::encodeName(folder);
    if (native.isEmpty())
        return false;
    if (fd_ < 0)
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0)
        return false;
    // Close-after-write means the writer is done; moved-to catches tools that write a temporary
    // file and rename it into place.
    const int added = ::inotify_add_watch(
        fd_, native.constData(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR | IN_EXCL_UNLINK);
    if (added < 0)
        return false; // an earlier folder stays watched
    // Adding the folder already watched returns the same number; removing that would end the watch
    // just asked for.
    if (watch_ >= 0 && watch_ != added)
        ::inotify_rm_watch(fd_, watch_);
    watch_ = added;
    if (notifier_) {
        notifier_->setEnabled(true);
        return true;
    }
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { readEvents(); });
    return true;
}

void InotifyFolderWatch::readEvents() {
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t length = ::read(fd_, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            return; // EAGAIN: everything read
        for (ssize_t offset = 0; offset < length;) {
            inotify_event event{};
            std::memcpy(&event, buffer + offset, sizeof event);
            const char* name = buffer + offset + sizeof(inotify_event);
            offset += ssize_t(sizeof(inotify_event) + event.len);
            // An overflow event carries watch number -1, so it must be handled before the
            // comparison below drops it.
            if (event.mask & IN_Q_OVERFLOW) {
                if (onEventsLost)
                    onEventsLost();
                continue;
            }
            // Late events of a folder watched before.
            if (event.wd != watch_)
                continue;
            // Only the current watch gets here; the same notice for a replaced one was dropped
            // above.
            if (event.mask & IN_IGNORED) {
                watch_ = -1; // the folder is gone; the kernel dropped the watch
                // The next successful start enables it again.
                notifier_->setEnabled(false);
                continue;
            }
            // An event without a name concerns the folder itself.
            if ((event.mask & IN_ISDIR) || event.len == 0)
                continue;
            if ((event.mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) && onFileCompleted)
                onFileCompleted(
                    QFile::decodeName(QByteArray(name, qsizetype(strnlen(name, event.len)))));
        }
    }
}

} // namespace tandle
