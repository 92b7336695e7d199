/*
 * Converts between plain text and Qt control text by doubling ampersands, or halving the pairs, in
 * a copy.
 */
#include "tandle/platform/ControlText.h"

namespace tandle {

QString controlText(const QString& text) {
    QString escaped = text;
    return escaped.replace(u'&', QStringLiteral("&&"));
}

QString shownText(const QString& controlText) {
    QString shown = controlText;
    return shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

} // namespace tandle
