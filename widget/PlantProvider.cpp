#include "widget/PlantProvider.h"

#include "widget/NextFullHour.h"

namespace tandle::widget {

PlantTimeline PlantProvider::timeline() const {
    const QDateTime now = clock_.now();
    const std::optional<QDateTime> hour = nextFullHour(now, clock_.zone());
    const QDateTime reload = hour ? *hour : now.addSecs(3600);
    // The entry is dated afresh, after the reload moment has been worked out.
    return {PlantEntry{clock_.now()}, reload};
}

} // namespace tandle::widget
