#pragma once

#include "tandle/presentation/KeyChord.h"

#include <QLineEdit>

#include <functional>

namespace tandle {

// The dock's search field: every key press goes to `onKey` first, before the field's editing and
// before Tab moves the focus; a key it does not handle is edited as in any line edit. Tells
// `onFocus` when it gains or loses the keyboard.
class SidePanelSearchField : public QLineEdit {
    Q_OBJECT
public:
    explicit SidePanelSearchField(QWidget* parent = nullptr);

    std::function<bool(const KeyChord&)> onKey;
    std::function<void(bool focused)> onFocus;

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace tandle
