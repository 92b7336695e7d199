#pragma once

#include "core/support/Uuid.h"
#include "tandle/look/BusySpinner.h"
#include "tandle/look/ThemePalette.h"

#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

namespace tandle {

// What a presentation's view tells about its rows: where the mark of a choice under way goes on
// the row of `item`, in the coordinates of `host` (the view or a widget it lies in); none while
// that row is not wholly in view.
class ChoiceMarkPlaces {
public:
    virtual ~ChoiceMarkPlaces() = default;
    virtual std::optional<QRect> choiceMarkFrame(const Uuid& item, const QWidget& host) const = 0;
};

// `frame`, a rectangle of `inside` (a list's viewport), in the coordinates of `host`; none unless
// `inside` shows the whole of it.
std::optional<QRect> frameWithin(const QWidget& inside, const QRect& frame, const QWidget& host);

// The mark of a choice under way: the kit's busy spinner on a small capsule that covers the
// trailing end of the chosen row, over whatever the row draws there. It follows the row as the
// list scrolls or changes, hides while the row is out of view, and takes no clicks.
class ChoiceMark : public QWidget {
public:
    // Where the mark goes on the row of an item, in the host's coordinates.
    using Place = std::function<std::optional<QRect>(const Uuid& item)>;
    // The side of the mark on a row that gives it a square of its own.
    static constexpr int squareSide = 18;

    ChoiceMark(QWidget& host, Place place, std::function<ThemePalette()> palette);

    // Marks the row of `item`; none takes the mark away.
    void mark(const std::optional<Uuid>& item);
    const std::optional<Uuid>& markedItem() const { return item_; }
    // Looks again for the marked row (done on every turn of the spinner too).
    void follow();
    bool isTurning() const { return clock_.isRunning(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Place place_;
    std::function<ThemePalette()> palette_;
    std::optional<Uuid> item_;
    SpinnerClock clock_;
};

} // namespace tandle
