#include "tandle/platform/FontWarmUp.h"

#include <QFontDatabase>

namespace tandle {

bool warmUpFontDatabase() {
    return !QFontDatabase::families().isEmpty();
}

} // namespace tandle
