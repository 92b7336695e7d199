#pragma once

#include <QDateTime>

namespace tandle::widget {

// One timeline entry: the moment it was made. Its local hour decides the day or night look.
struct PlantEntry {
    QDateTime date;
};

} // namespace tandle::widget
