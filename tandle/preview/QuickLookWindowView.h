#pragma once

#include "core/support/Signal.h"

#include <QWidget>

#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace tandle {

class QuickLookViewModel;

// What the preview window shows of its model: the item's source, the in-window message, the
// text (read-only, or the edit buffer with Cancel and Save Changes), the image or the file's
// name, or "No item selected". Esc cancels an edit or closes; Ctrl+Return saves.
class QuickLookWindowView : public QWidget {
    Q_OBJECT
public:
    explicit QuickLookWindowView(QuickLookViewModel& model, QWidget* parent = nullptr);
    ~QuickLookWindowView() override;

private:
    void refresh();
    void refreshEditor();
    void cancelOrClose();

    QuickLookViewModel& model_;
    QLabel* title_;
    QLabel* message_;
    QStackedWidget* pages_;
    QLabel* empty_;
    QPlainTextEdit* text_;
    QLabel* image_;
    QLabel* file_;
    QPlainTextEdit* editor_;
    QWidget* editButtons_;
    bool syncingEditor_ = false;
    std::vector<Connection> connections_;
};

} // namespace tandle
