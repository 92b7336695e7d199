#pragma once

// Before any Qt header: Qt's `emit` macro would break the core's signal headers after it.
#include "core/support/Signal.h"
#include "tandle/presentation/MenuEntry.h"

#include <QColor>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <functional>

namespace tandle {

class PopoverModel;
class UserDefaults;

// The stack mode menu: queue or loop (the chosen one checked), then the explanation.
MenuEntries stackModeMenu(PopoverModel& model, UserDefaults& defaults);
// "Start Paste Stack (2) (Shift+Return) — Super+V to advance · Ctrl+V to paste".
QString stackStartHelp(int pickCount, bool loops);
// "Cancel Paste Stack (2 of 5)", or "Cancel Loop Stack (…)" while the stack loops.
QString stackCancelTitle(bool looping, int position, int total);

// Shown while two or more rows are picked: "Paste All (N)", the stack mode menu and the start.
class StackBar final : public QWidget {
public:
    StackBar(PopoverModel& model, UserDefaults& defaults, std::function<QColor()> accent,
             std::function<QColor()> card, QWidget* parent = nullptr);

    QPushButton* pasteAllButton() const { return pasteAll_; }
    QToolButton* modeButton() const { return mode_; }
    QPushButton* startButton() const { return start_; }
    void refresh();

private:
    PopoverModel& model_;
    UserDefaults& defaults_;
    std::function<QColor()> accent_;
    std::function<QColor()> card_;
    QPushButton* pasteAll_;
    QToolButton* mode_;
    QPushButton* start_;
    QWidget* startArea_;
    Connection modelChanged_;
};

// Shown while a paste stack runs: a red banner that cancels it.
class StackCancelBanner final : public QPushButton {
public:
    explicit StackCancelBanner(PopoverModel& model, QWidget* parent = nullptr);
    void refresh();

private:
    PopoverModel& model_;
    Connection modelChanged_;
};

} // namespace tandle
