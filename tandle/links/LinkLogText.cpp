/*
 * Builds a link's log text by adding the parts that may be shown, so user name and password never
 * enter it.
 */
#include "tandle/links/LinkLogText.h"

namespace tandle {

QString linkLogText(const QUrl& url) {
    const QString scheme = url.scheme();
    const QString host = url.host(QUrl::FullyEncoded);
    if (scheme.isEmpty() && host.isEmpty())
        return QStringLiteral("(a link without scheme or host)");
    // The path stays out here: in a mailto link it is the mail address itself.
    if (host.isEmpty())
        return scheme + QStringLiteral(": link without a host");
    QString text = (scheme.isEmpty() ? QString() : scheme + QStringLiteral("://")) + host;
    // port() is -1 when the link names none.
    if (url.port() >= 0)
        text += QLatin1Char(':') + QString::number(url.port());
    text += url.path(QUrl::FullyEncoded);
    if (url.hasQuery())
        text += QStringLiteral("?…");
    if (url.hasFragment())
        text += QStringLiteral("#…");
    return text;
}

QString linkLogText(const QString& url) {
    return linkLogText(QUrl(url));
}

} // namespace tandle
