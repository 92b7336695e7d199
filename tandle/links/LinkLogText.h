#pragma once

#include <QString>
#include <QUrl>

namespace tandle {

// How the log names a link: its scheme and host, never its path, query or fragment, which may
// carry tokens and whatever else the user copied with it.
QString linkLogText(const QUrl& url);
QString linkLogText(const QString& url);

} // namespace tandle
