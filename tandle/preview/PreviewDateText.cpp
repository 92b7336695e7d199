#include "tandle/preview/PreviewDateText.h"

#include <QDateTime>
#include <QRegularExpression>

namespace tandle {

namespace {

// The locale's long date pattern without its weekday and with the month name abbreviated.
QString abbreviatedDatePattern(const QLocale& locale) {
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    // The weekday and the separator that ties it to the rest, before or after it.
    static const QRegularExpression weekdayFirst(QStringLiteral("(?<!d)dddd(?!d)[,،]?\\s*"));
    static const QRegularExpression weekdayLast(QStringLiteral("[,،]?\\s*(?<!d)dddd(?!d)"));
    static const QRegularExpression month(QStringLiteral("(?<!M)MMMM(?!M)"));
    pattern.replace(weekdayFirst, QString());
    pattern.replace(weekdayLast, QString());
    pattern.replace(month, QStringLiteral("MMM"));
    return pattern.trimmed();
}

} // namespace

QString abbreviatedDateTime(Date date, const QLocale& locale) {
    const QDateTime when =
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(date.secondsSince1970 * 1000));
    return locale.toString(when.date(), abbreviatedDatePattern(locale)) + QLatin1Char(' ') +
           locale.toString(when.time(), QLocale::ShortFormat);
}

} // namespace tandle
