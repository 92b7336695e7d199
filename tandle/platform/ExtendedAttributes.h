#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <optional>

namespace tandle {

// Extended attributes of files, in the "user." namespace where ordinary programs may write them.
class ExtendedAttributes {
public:
    // The value of attribute "user." + `name` of the file (symbolic links followed); none when the
    // file has no such attribute or its value is longer than `maxBytes`.
    static std::optional<QByteArray> read(const QString& path, const QString& name,
                                          std::size_t maxBytes);
};

} // namespace tandle
