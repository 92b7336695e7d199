/*
 * Makes Qt load fonts and an icon early by asking for each once and keeping only whether it
 * succeeded.
 */
#include "tandle/platform/FontWarmUp.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStyle>

namespace tandle {

bool warmUpFontDatabase() {
    return !QFontDatabase::families().isEmpty();
}

bool warmUpFontEngines(std::initializer_list<int> pixelSizes) {
    bool loaded = true;
    for (const int pixels : pixelSizes) {
        for (const QFont::Weight weight :
             {QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold}) {
            QFont font = QApplication::font();
            font.setPixelSize(pixels);
            font.setWeight(weight);
            // The measuring stands left of && so that it still runs after a failure; the other way
            // round, later fonts would be skipped.
            loaded = QFontMetrics(font).height() > 0 && loaded;
        }
    }
    return loaded;
}

bool warmUpClearButtonIcon() {
    return !QApplication::style()->standardIcon(QStyle::SP_LineEditClearButton).isNull();
}

} // namespace tandle
