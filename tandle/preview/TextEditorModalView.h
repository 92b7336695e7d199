#pragma once

#include "core/support/Signal.h"
#include "tandle/preview/SpacedTextEdit.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QLabel;

namespace tandle {

class TransformBar;

class TextEditorViewModel;
enum class EditTransform;

// The text editor's card: a header (source, "Edit …", the unsaved-changes dot, the copy time,
// the message, close), the transform bar, the monospaced editor, and a footer with live counts,
// "Cancel" (Esc) and "Save Changes" (Ctrl+Return).
class TextEditorModalView : public QWidget {
    Q_OBJECT
public:
    using AppIcon = std::function<QImage(const std::string& bundleID)>;

    TextEditorModalView(TextEditorViewModel& model, std::function<void()> onClose,
                        AppIcon appIcon = {}, QWidget* parent = nullptr);
    ~TextEditorModalView() override;

    // Hands the text to the save action and closes; an empty text is refused with a message
    // and the editor stays.
    void save();
    void applyTransform(EditTransform transform);
    void resetText();

    SpacedTextEdit* editor() const { return editor_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeTransformBar();
    QWidget* makeFooter();
    void refreshHeader();
    void refreshText();

    TextEditorViewModel& model_;
    std::function<void()> onClose_;
    AppIcon appIcon_;
    QLabel* icon_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* dot_ = nullptr;
    QLabel* date_ = nullptr;
    QLabel* message_ = nullptr;
    TransformBar* bar_ = nullptr;
    SpacedTextEdit* editor_ = nullptr;
    QLabel* lines_ = nullptr;
    QLabel* words_ = nullptr;
    QLabel* characters_ = nullptr;
    bool syncing_ = false;
    std::vector<Connection> connections_;
};

} // namespace tandle
