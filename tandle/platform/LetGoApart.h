#pragma once

#include <QThreadPool>

#include <utility>

namespace tandle {

// Whether a buffer of `bytes` is let go of on a worker thread rather than where it is dropped.
inline constexpr qsizetype letGoApartBytes = 1024 * 1024;

// Lets go of `value` (a QByteArray or QString, implicitly shared) on a worker thread when it is
// large: giving back the pages of tens of megabytes holds the thread that does it for
// milliseconds, and the main thread has windows to answer. Whoever holds it last frees it, so a
// copy kept elsewhere only loses this reference.
template <class Buffer> void letGoApart(Buffer value) {
    if (value.size() * qsizetype(sizeof(typename Buffer::value_type)) < letGoApartBytes) {
        value = Buffer();
        return;
    }
    QThreadPool::globalInstance()->start(
        [value = std::move(value)]() mutable { value = Buffer(); });
}

} // namespace tandle
