#pragma once

#include "core/model/ClipboardItem.h"
#include "core/support/Published.h"
#include "tandle/preview/InWindowMessage.h"

#include <functional>
#include <optional>
#include <string>

namespace tandle {

class Executor;

// The text editor's state: the item being edited, the working text and the text it started
// from, the header's short message, and the save and cancel actions. Main thread.
class TextEditorViewModel {
public:
    static constexpr std::int64_t maxPreviewCharacters = 100'000;

    explicit TextEditorViewModel(Executor& executor) : message_(executor) {}

    Published<std::optional<ClipboardItem>> item;
    Published<std::string> text;
    Published<std::string> originalText;
    const Published<std::optional<QString>>& message() const { return message_.text; }
    Published<std::optional<QString>>& message() { return message_.text; }

    // Gets the text to save; set by whoever shows the editor.
    std::function<void(const std::string&)> onSave;
    // Closes the editor; set once by the window controller and kept by every reset.
    std::function<void()> onCancel;

    // No item, empty texts, no message, no save action.
    void reset() {
        item.set(std::nullopt);
        text.set(std::string());
        originalText.set(std::string());
        message_.clear();
        onSave = nullptr;
    }
    void showToast(const QString& message) { message_.show(message); }

private:
    InWindowMessage message_;
};

} // namespace tandle
