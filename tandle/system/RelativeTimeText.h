#pragma once

#include "core/model/ClipboardItem.h"
#include "core/support/Date.h"

#include <memory>
#include <mutex>
#include <string>

namespace tandle {

// The one shared relative-date formatter ("now", "1 minute ago", "yesterday", "2 weeks ago"):
// full unit names, near dates named in words, in the user's language. Every use holds its lock,
// because the formatter and its calendar are not safe to share between threads.
class RelativeTimeFormatter {
public:
    // An ICU locale id such as "en_US"; empty for the user's default locale.
    explicit RelativeTimeFormatter(const std::string& locale = {});
    ~RelativeTimeFormatter();
    RelativeTimeFormatter(const RelativeTimeFormatter&) = delete;
    RelativeTimeFormatter& operator=(const RelativeTimeFormatter&) = delete;

    static RelativeTimeFormatter& shared();

    // Formats once, so ICU has loaded its calendar, zone and wording data before the first
    // real text is asked for. The shared formatter is built on the first show's path, on a
    // background thread, rather than at start-up, so an idle program holds none of that data.
    void warmUp();

    // How far `date` lies from `reference`, in the largest calendar unit that is not zero
    // (years, months, weeks, days, hours, minutes, seconds). Takes the lock.
    std::string localizedString(Date date, Date reference);

private:
    struct Icu;
    std::mutex lock_;
    std::unique_ptr<Icu> icu_;
};

// How long ago the item was copied, counted in whole minutes (under a minute reads as now).
std::string relativeTimeText(const ClipboardItem& item, Date now,
                             RelativeTimeFormatter& formatter = RelativeTimeFormatter::shared());

} // namespace tandle
