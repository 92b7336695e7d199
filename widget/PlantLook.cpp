/*
 * Holds the fixed colours of the two looks and picks one by the entry's local hour.
 */
#include "widget/PlantLook.h"

namespace tandle::widget {

PlantLook PlantLook::day() {
    return {QColor::fromRgbF(1.0f, 0.9f, 0.78f, 0.5f), 0.08, QColor::fromRgbF(0.92f, 0.95f, 0.91f),
            QColor::fromRgbF(0.96f, 0.93f, 0.89f)};
}

PlantLook PlantLook::night() {
    return {QColor::fromRgbF(0.45f, 0.6f, 0.85f, 0.25f), 0.25,
            QColor::fromRgbF(0.12f, 0.16f, 0.18f), QColor::fromRgbF(0.08f, 0.11f, 0.13f)};
}

int PlantLook::hourOf(const PlantEntry& entry, const QTimeZone& zone) {
    // The zone matters: 17:30 UTC is hour 17, day, in UTC but hour 19, night, two hours further
    // east.
    return entry.date.toTimeZone(zone).time().hour();
}

PlantLook PlantLook::forEntry(const PlantEntry& entry, const QTimeZone& zone) {
    return isDaytime(hourOf(entry, zone)) ? day() : night();
}

} // namespace tandle::widget
