#include "tandle/platform/FontWarmUp.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStyle>

namespace tandle {

bool warmUpFontDatabase() {
    return !QFontDatabase::families().isEmpty();
}

bool warmUpClearButtonIcon() {
    return !QApplication::style()->standardIcon(QStyle::SP_LineEditClearButton).isNull();
}

} // namespace tandle
