#include "tandle/platform/ExtendedAttributes.h"

#include <QFile>

#include <sys/xattr.h>

namespace tandle {

std::optional<QByteArray> ExtendedAttributes::read(const QString& path, const QString& name,
                                                   std::size_t maxBytes) {
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty() || name.isEmpty())
        return std::nullopt;
    const QByteArray attribute = "user." + name.toUtf8();
    QByteArray value(qsizetype(maxBytes), '\0');
    // A value longer than the buffer fails with ERANGE: it does not count.
    const ssize_t length =
        ::getxattr(native.constData(), attribute.constData(), value.data(), maxBytes);
    if (length < 0)
        return std::nullopt;
    value.truncate(qsizetype(length));
    return value;
}

} // namespace tandle
