#pragma once

#include "core/support/Uuid.h"

#include <QWidget>

#include <optional>
#include <vector>

class QHBoxLayout;

namespace tandle {

class SpotlightChip;
class SpotlightHUDModel;

// The row of category chips: All, Favorites, Images, Files, Tags, without counts.
class SpotlightCategoryChips : public QWidget {
    Q_OBJECT
public:
    explicit SpotlightCategoryChips(SpotlightHUDModel& panel, QWidget* parent = nullptr);
    void sync();
    const std::vector<SpotlightChip*>& chips() const { return chips_; }

private:
    SpotlightHUDModel& panel_;
    std::vector<SpotlightChip*> chips_;
};

// The tag row under Tags: "All Tags" and one chip per tag, oldest first, each with the number
// of stored items it covers. Rebuilt only when the tags, the chosen tag or the history change,
// since every count is a database question.
class SpotlightTagRow : public QWidget {
    Q_OBJECT
public:
    explicit SpotlightTagRow(SpotlightHUDModel& panel, QWidget* parent = nullptr);
    void sync();
    // The store's contents changed: the counts are asked again at the next sync.
    void invalidate() { built_ = false; }
    const std::vector<SpotlightChip*>& chips() const { return chips_; }

private:
    SpotlightHUDModel& panel_;
    QHBoxLayout* row_;
    std::vector<SpotlightChip*> chips_;
    bool built_ = false;
    std::optional<Uuid> builtTag_;
    QString builtTheme_;
};

} // namespace tandle
