#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>

namespace tandle::storage_texts {

// "0%" for an empty total or a share of nothing, "< 1%" for a share under one per cent,
// otherwise the share rounded to a whole number ("100%" from 99.6).
QString percentText(std::int64_t part, std::int64_t total);

// "12,345 entries": the number with the locale's digit grouping; "1 entry" only for one.
QString entryCountText(std::int64_t count, const QLocale& locale = QLocale());

// "3 files", "1 tag", "0 items": plain digits, the singular only for one.
QString countText(std::int64_t count, const QString& noun);

// A byte count in decimal units, as file sizes are shown ("1.2 MB").
QString sizeText(std::int64_t bytes, const QLocale& locale = QLocale());

// The regular clearing: its alert's informative text and its toast.
QString clearRegularInformativeText(std::int64_t count);
QString clearedRegularToast(std::int64_t removed);

} // namespace tandle::storage_texts
