#pragma once

#include "widget/PlantEntry.h"

#include <QColor>
#include <QTimeZone>

namespace tandle::widget {

// The colours of the day or the night look of the widget.
struct PlantLook {
    QColor glow;            // the warm or cool halo behind the plant
    double shadowOpacity;   // of the black ground shadow
    QColor backgroundStart; // top-left colour of the background gradient
    QColor backgroundEnd;   // bottom-right colour

    static PlantLook day();
    static PlantLook night();

    // Day from 06:00 to 18:59, night from 19:00 to 05:59.
    static bool isDaytime(int hour) { return hour >= 6 && hour <= 18; }
    // The look of an entry: its hour in the given time zone, never the clock.
    static PlantLook forEntry(const PlantEntry& entry, const QTimeZone& zone);
    static int hourOf(const PlantEntry& entry, const QTimeZone& zone);

    bool isDay() const { return *this == day(); }
    bool operator==(const PlantLook&) const = default;
};

} // namespace tandle::widget
