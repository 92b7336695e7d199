/*
 * Keeps one point in the settings and checks it against the current screens, so a widget saved on
 * a removed monitor comes back in view.
 */
#include "widget/WidgetPosition.h"

namespace tandle::widget {

namespace {

const QString positionKey = QStringLiteral("position");

// How much of the widget must lie on a screen for its stored place to count as visible.
constexpr int minimumVisible = 40;

} // namespace

std::optional<QPoint> WidgetPosition::stored() const {
    const QVariant value = settings_.value(positionKey);
    if (!value.isValid() || !value.canConvert<QPoint>())
        return std::nullopt;
    return value.toPoint();
}

void WidgetPosition::store(const QPoint& topLeft) {
    // A missing or unusable entry equals no point, so it still gets written.
    if (stored() == topLeft)
        return;
    settings_.setValue(positionKey, topLeft);
}

QPoint WidgetPosition::place(const std::optional<QPoint>& stored, const QSize& size,
                             const QList<QRect>& screens) {
    if (stored) {
        const QRect frame(*stored, size);
        for (const QRect& screen : screens) {
            const QRect shown = frame.intersected(screen);
            // Capped by the widget's own size, so one only 30 wide can still pass when fully
            // shown.
            if (shown.width() >= std::min(minimumVisible, size.width()) &&
                shown.height() >= std::min(minimumVisible, size.height()))
                return *stored;
        }
    }
    if (screens.isEmpty())
        return {0, 0};
    const QRect primary = screens.first();
    // QRect::right() is left + width - 1, hence the + 1: screen 0 to 1919, widget 300 wide, x =
    // 1920 - 24 - 300 = 1596.
    return {primary.right() + 1 - defaultInset - size.width(), primary.top() + defaultInset};
}

} // namespace tandle::widget
