#pragma once

#include <QWidget>

#include <cstddef>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace tandle {

class SpotlightHUDModel;

// The footer bar's content: the key hints (staged set with two or more picks), the clip count
// with its "BETA" badge or the staged count in the accent, and the settings button. Hints are
// labels only; the keys belong to the panel's key map.
class SpotlightFooter : public QWidget {
    Q_OBJECT
public:
    SpotlightFooter(SpotlightHUDModel& model, QWidget* parent = nullptr);

    // Rebuilt only when the hint set, the count or the theme changed.
    void sync();

    QToolButton& settingsButton() const { return *settings_; }
    QLabel& countLabel() const { return *count_; }
    QLabel& betaBadge() const { return *beta_; }
    // The hints' labels, left to right.
    QStringList hintLabels() const;

private:
    void rebuildHints(bool staged);

    SpotlightHUDModel& model_;
    QWidget* hints_ = nullptr;
    QHBoxLayout* hintRow_ = nullptr;
    QLabel* beta_ = nullptr;
    QLabel* count_ = nullptr;
    QToolButton* settings_ = nullptr;
    int shownStaged_ = -1;
    QString shownKey_;
};

} // namespace tandle
