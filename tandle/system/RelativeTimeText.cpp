/*
 * Words the age of a clipboard item in the user's language through ICU, such as "3 days ago".
 * `relativeTimeText` trims the distance to whole minutes, then `localizedString` finds the largest
 * calendar unit that differs and has ICU phrase it. Each call moves the shared calendar, so a lock
 * covers the whole computation. An ICU failure shows up as an empty string.
 */
#include "tandle/system/RelativeTimeText.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <array>
#include <cmath>
#include <utility>

namespace tandle {

struct RelativeTimeFormatter::Icu {
    std::unique_ptr<icu::RelativeDateTimeFormatter> formatter;
    std::unique_ptr<icu::Calendar> calendar;
};

RelativeTimeFormatter::RelativeTimeFormatter(const std::string& locale) : icu_(new Icu) {
    const icu::Locale loc =
        locale.empty() ? icu::Locale::getDefault() : icu::Locale(locale.c_str());
    UErrorCode status = U_ZERO_ERROR;
    icu_->formatter = std::make_unique<icu::RelativeDateTimeFormatter>(
        loc, nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, status);
    // A null pointer marks the failed part, and `localizedString` tests for it. The status is then
    // reset because ICU calls do nothing when handed a failed one.
    if (U_FAILURE(status))
        icu_->formatter.reset();
    status = U_ZERO_ERROR;
    icu_->calendar.reset(icu::Calendar::createInstance(loc, status));
    if (U_FAILURE(status))
        icu_->calendar.reset();
}

RelativeTimeFormatter::~RelativeTimeFormatter() = default;

RelativeTimeFormatter& RelativeTimeFormatter::shared() {
    // Never deleted, so the reference stays valid even while other statics are destroyed at exit.
    static auto* formatter = new RelativeTimeFormatter();
    return *formatter;
}

void RelativeTimeFormatter::warmUp() {
    const Date reference = Date::fromSecondsSince1970(1'700'000'000.0);
    localizedString(reference.addingSeconds(-3 * 86400.0), reference);
}

std::string RelativeTimeFormatter::localizedString(Date date, Date reference) {
    std::lock_guard guard(lock_);
    if (!icu_->formatter || !icu_->calendar)
        return {};
    // Largest unit first, since the loop stops at the first one that differs.
    static constexpr std::array<std::pair<UCalendarDateFields, URelativeDateTimeUnit>, 7> units{{
        {UCAL_YEAR, UDAT_REL_UNIT_YEAR},
        {UCAL_MONTH, UDAT_REL_UNIT_MONTH},
        {UCAL_WEEK_OF_YEAR, UDAT_REL_UNIT_WEEK},
        {UCAL_DATE, UDAT_REL_UNIT_DAY},
        {UCAL_HOUR_OF_DAY, UDAT_REL_UNIT_HOUR},
        {UCAL_MINUTE, UDAT_REL_UNIT_MINUTE},
        {UCAL_SECOND, UDAT_REL_UNIT_SECOND},
    }};
    UErrorCode status = U_ZERO_ERROR;
    // Calendar differences walk from the reference to the date, so a past date counts negative.
    icu_->calendar->setTime(reference.secondsSince1970 * 1000.0, status);
    const UDate target = date.secondsSince1970 * 1000.0;
    // These defaults stand when no unit differs: equal dates are formatted as 0 seconds.
    int32_t value = 0;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    for (const auto& [field, relUnit] : units) {
        // Counts whole units and moves the calendar by them. For a date 10 days back, year and
        // month give 0 and week gives -1; the other 3 days are dropped.
        const int32_t difference = icu_->calendar->fieldDifference(target, field, status);
        if (U_FAILURE(status))
            return {};
        if (difference != 0) {
            value = difference;
            unit = relUnit;
            break;
        }
    }
    icu::UnicodeString text;
    icu_->formatter->format(double(value), unit, text, status);
    if (U_FAILURE(status))
        return {};
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::string relativeTimeText(const ClipboardItem& item, Date now,
                             RelativeTimeFormatter& formatter) {
    // With 150 seconds elapsed, the remainder is 30, so the date moves 30 seconds later and the
    // distance is 120 seconds, or 2 minutes. Under a minute, the date lands on `now`.
    const double elapsed = now.secondsSince(item.createdAt);
    // Moving the date by the part-minute makes the distance whole minutes.
    const Date shifted = item.createdAt.addingSeconds(std::fmod(elapsed, 60.0));
    return formatter.localizedString(shifted, now);
}

} // namespace tandle
