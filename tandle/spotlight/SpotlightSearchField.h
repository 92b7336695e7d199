#pragma once

#include "tandle/presentation/KeyChord.h"

#include <QLineEdit>

#include <functional>

namespace tandle {

// The search field that carries the spotlight panel's key map: every key press goes to
// `onKey` first, before the field's own editing and before Tab moves the focus; a key it does
// not consume is edited as in any line edit.
class SpotlightSearchField : public QLineEdit {
    Q_OBJECT
public:
    explicit SpotlightSearchField(QWidget* parent = nullptr);

    std::function<bool(const KeyChord&)> onKey;

protected:
    bool event(QEvent* event) override;
};

} // namespace tandle
