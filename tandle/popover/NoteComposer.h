#pragma once

// Before any Qt header: Qt's `emit` macro would break the core's signal headers after it.
#include "core/model/CustomTag.h"
#include "core/support/Signal.h"
#include "tandle/popover/PopoverState.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

#include <vector>

namespace tandle {

class HistoryStore;
class PopoverModel;

// "Write a note in Work…" under an existing tag filter, else "Write a note…".
QString notePlaceholder(const PopoverState& state, const std::vector<CustomTag>& tags);
// What an empty list says: no results for the search text, else which filters found nothing.
QString emptyStateText(const PopoverState& state, HistoryStore& store);

// The composer row: a field whose Return saves the note into history; leaving it saves too.
class NoteComposer final : public QWidget {
public:
    NoteComposer(PopoverModel& model, HistoryStore& store, QWidget* parent = nullptr);
    QLineEdit* field() const { return field_; }
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PopoverModel& model_;
    HistoryStore& store_;
    QLineEdit* field_;
    Connection modelChanged_;
};

// The list area's message when no row is shown, with "Clear search" while a search is typed.
class FilterEmptyState final : public QWidget {
public:
    FilterEmptyState(PopoverModel& model, HistoryStore& store, QWidget* parent = nullptr);
    QLabel* message() const { return message_; }
    QToolButton* clearButton() const { return clear_; }
    void refresh();

private:
    PopoverModel& model_;
    HistoryStore& store_;
    QLabel* message_;
    QToolButton* clear_;
    Connection modelChanged_;
};

} // namespace tandle
