#pragma once

#include "tandle/settings/ShortcutRecorderModel.h"

#include <QWidget>

#include <vector>

class QKeyEvent;
class QLabel;

namespace tandle {

class FlatKeyCap;
class HotkeyCenter;

// The summon-shortcut recorder: the modifier cap, a "+" and the key cap, in the desktop's words
// ("Ctrl+Shift" + "V"). While a cap records, an application-wide key filter takes every key
// press and release, so no shortcut of any window fires. Saves go through the hot-key centre;
// a chord it refuses shows in red with the old shortcut kept. Leaving the screen cancels.
class ShortcutRecorderView final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* modifierTip =
        "Click to change modifier keys, then press your key.";
    static constexpr const char* keyTip = "Click to change the shortcut key.";

    ShortcutRecorderView(HotkeyCenter& hotkey, Executor& executor, QWidget* parent = nullptr);
    ~ShortcutRecorderView() override;

    ShortcutRecorderModel& model() { return model_; }
    FlatKeyCap& modifierCap() const { return *modifierCap_; }
    FlatKeyCap& keyCap() const { return *keyCap_; }

    // The modifier bits of a key event: what is held once the event is through.
    static uint32_t heldFlags(const QKeyEvent& event);
    static bool isModifierKey(int qtKey);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refresh();
    void takeKey(const QKeyEvent& event);

    HotkeyCenter& hotkey_;
    ShortcutRecorderModel model_;
    FlatKeyCap* modifierCap_;
    QLabel* plus_;
    FlatKeyCap* keyCap_;
    bool filtering_ = false;
    std::vector<Connection> connections_;
};

} // namespace tandle
