/*
 * Turns counts and byte sizes into the wording of the Storage page, its alert and its toast. The
 * functions keep no state; the entry count and the sizes follow a locale, while the other numbers
 * are plain digits.
 */
#include "tandle/settings/StorageTexts.h"

#include "tandle/presentation/CountText.h"

namespace tandle::storage_texts {

QString percentText(std::int64_t part, std::int64_t total) {
    if (total < 1)
        return QStringLiteral("0%");
    const double p = double(part) / double(total) * 100.0;
    // A small share that is not zero would round to 0%, so 1 of 1000 reads "< 1%". At the other
    // end, 997 of 1000 reads "100%".
    if (p > 0 && p < 1)
        return QStringLiteral("< 1%");
    return QString::asprintf("%.0f%%", p);
}

QString entryCountText(std::int64_t count, const QLocale& locale) {
    return locale.toString(qlonglong(count)) +
           (count == 1 ? QStringLiteral(" entry") : QStringLiteral(" entries"));
}

// The noun must form its plural with a plain "s": 1 gives "1 file", 0 gives "0 files".
QString countText(std::int64_t count, const QString& noun) {
    return QString::number(count) + QLatin1Char(' ') + noun +
           (count == 1 ? QString() : QStringLiteral("s"));
}

QString sizeText(std::int64_t bytes, const QLocale& locale) {
    return byteCountText(bytes, locale);
}

QString clearRegularInformativeText(std::int64_t count) {
    return QStringLiteral("This permanently removes ") + QString::number(count) +
           QStringLiteral(" unstarred and untagged item") +
           (count == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(", including Tandle's cached copies. Original files and screenshots "
                          "are not deleted.");
}

QString clearedRegularToast(std::int64_t removed) {
    return QStringLiteral("Cleared ") + QString::number(removed) +
           QStringLiteral(" items; starred and tagged items kept");
}

} // namespace tandle::storage_texts
