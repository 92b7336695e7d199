#pragma once

#include "core/storage/StorageBreakdown.h"

#include <QColor>
#include <QWidget>

#include <array>

class QVariantAnimation;

namespace tandle {

// The overview's ring: the three byte groups as segments running clockwise from twelve o'clock
// (images, database, other files) over a faint track, and the total size in the middle. A new
// breakdown eases in over 0.2 seconds.
class StorageDonutChart final : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 104;
    static constexpr double lineWidth = 14;
    static const QColor imagesColor;
    static const QColor databaseColor;
    static const QColor otherColor;

    // The start and end of each segment as fractions of the ring; an absent segment is empty.
    struct Segment {
        double from = 0;
        double to = 0;
        bool drawn() const { return to > from; }
    };
    using Segments = std::array<Segment, 3>;
    static Segments segments(const StorageBreakdown& breakdown);

    explicit StorageDonutChart(QWidget* parent = nullptr);
    ~StorageDonutChart() override;

    void setBreakdown(const StorageBreakdown& breakdown);
    const StorageBreakdown& breakdown() const { return breakdown_; }
    QString centreText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StorageBreakdown breakdown_;
    Segments shown_{};
    Segments from_{};
    QVariantAnimation* animation_;
};

} // namespace tandle
