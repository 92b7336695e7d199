#include "tandle/presentation/CountText.h"

#include <QLocale>

namespace tandle {

QString counted(std::int64_t count, const char* one, const char* many) {
    return QLocale().toString(static_cast<qlonglong>(count)) + u' ' +
           QString::fromLatin1(count == 1 ? one : many);
}

} // namespace tandle
