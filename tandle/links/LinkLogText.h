#pragma once

#include <QString>
#include <QUrl>

namespace tandle {

// How the log names a link: the address asked for, its scheme, host, port and path, without
// the user name and password, the query or the fragment, which carry tokens and whatever else
// the user copied with it ("?…" and "#…" say that one was there).
QString linkLogText(const QUrl& url);
QString linkLogText(const QString& url);

} // namespace tandle
