#pragma once

#include "core/support/Date.h"

#include <QLocale>
#include <QString>

namespace tandle {

// When an item was copied, as the preview and the editor headers show it: the locale's
// abbreviated date (its long date without the weekday, the month name shortened) and its short
// time, e.g. "Dec 14, 2026 3:30 PM" or "14 déc. 2026 15:30".
QString abbreviatedDateTime(Date date, const QLocale& locale = QLocale());

} // namespace tandle
