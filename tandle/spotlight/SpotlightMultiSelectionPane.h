#pragma once

#include "core/model/ClipboardItem.h"
#include "core/support/Uuid.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QTextEdit;
class QVBoxLayout;

namespace tandle {

class SpotlightChip;
class SpotlightHUDModel;

// The right pane while two or more items are picked: the count with "Deselect All", the
// delimiter chips writing "pasteAllDelimiter", the picked items as chips in pick order, the
// merged text with its delimiter marks, and the stack, loop and paste-all buttons.
class SpotlightMultiSelectionPane : public QWidget {
    Q_OBJECT
public:
    using IconLookup = std::function<QImage(const ClipboardItem&)>;

    SpotlightMultiSelectionPane(SpotlightHUDModel& panel, IconLookup icon,
                                QWidget* parent = nullptr);
    // Rebuilds when the picks, the delimiter or the theme changed since the last build.
    void sync();
    // The history changed: the next sync rebuilds.
    void invalidate() { builtKey_.clear(); }

    QLabel& header() const { return *header_; }
    QTextEdit& mergedText() const { return *merged_; }
    const std::vector<SpotlightChip*>& delimiterChips() const { return delimiters_; }
    const std::vector<QWidget*>& pickedChips() const { return picked_; }
    QPushButton& stackButton() const { return *stack_; }
    QPushButton& loopButton() const { return *loop_; }
    QPushButton& pasteAllButton() const { return *pasteAll_; }
    QPushButton& deselectButton() const { return *deselect_; }

private:
    void buildPickedChips(const std::vector<ClipboardItem>& items);

    SpotlightHUDModel& panel_;
    IconLookup icon_;
    QLabel* header_;
    QPushButton* deselect_;
    std::vector<SpotlightChip*> delimiters_;
    QWidget* strip_;
    std::vector<QWidget*> picked_;
    QTextEdit* merged_;
    QPushButton* stack_;
    QPushButton* loop_;
    QPushButton* pasteAll_;
    QString builtKey_;
};

} // namespace tandle
