#pragma once

#include <QIcon>
#include <QString>

namespace tandle {

// An icon read from `path` only when it is first drawn or measured. The plain QIcon of an SVG
// file loads the SVG icon engine and parses the picture as it is made; the application's window
// icon is made at start-up, long before any window shows. Null when the file does not exist.
QIcon lazyIcon(const QString& path);

} // namespace tandle
