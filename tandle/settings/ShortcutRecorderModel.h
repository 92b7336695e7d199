#pragma once

#include "core/support/Executor.h"
#include "core/support/Signal.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tandle {

// The modifier bits the recorder counts, in the stored shortcut's own terms: Command is the
// desktop's Ctrl, Control its Super, Option its Alt.
namespace recorder_flags {
inline constexpr uint32_t shift = 0x20000;
inline constexpr uint32_t control = 0x40000;
inline constexpr uint32_t option = 0x80000;
inline constexpr uint32_t command = 0x100000;
inline constexpr uint32_t all = 0x1E0000;
// A chord needs one of these; shift may only go along.
inline constexpr uint32_t chordMaking = 0x1C0000;
} // namespace recorder_flags

// A summon shortcut as it is stored: key code, Carbon mask and the glyph text ("⇧⌘V").
struct RecordedShortcut {
    uint32_t keyCode = 0;
    uint32_t carbonModifiers = 0;
    std::string display; // UTF-8
};

// The stages of recording a new summon shortcut, without any widget: a click on the modifier
// cap waits for a modifier chord and then for the key; a click on the key cap waits for the key
// alone. Every save goes to the hot-key centre, which may refuse a chord another application
// holds: then the old shortcut stays and the refusal is shown instead of the confirmation.
// Main thread only.
class ShortcutRecorderModel {
public:
    enum class Stage { idle, modifiers, key };
    static constexpr double confirmationSeconds = 0.6;
    static constexpr uint32_t escapeKeyCode = 53;

    struct Hotkey {
        std::function<RecordedShortcut()> current;
        // True when the chord is registered now; false when it was refused and nothing changed.
        std::function<bool(const RecordedShortcut&)> save;
    };

    ShortcutRecorderModel(Hotkey hotkey, Executor& executor);
    ~ShortcutRecorderModel();
    ShortcutRecorderModel(const ShortcutRecorderModel&) = delete;
    ShortcutRecorderModel& operator=(const ShortcutRecorderModel&) = delete;

    Stage stage() const { return stage_; }
    bool isRecording() const { return stage_ != Stage::idle; }
    bool isHovered() const { return isHovered_; }
    bool isFinished() const { return isFinished_; }
    // The glyphs of the chord last refused; empty when the last save went through.
    const std::string& refusedDisplay() const { return refused_; }
    // The caps' glyphs: what is being recorded, else the stored display text split at its
    // last character.
    std::string modifierText() const;
    std::string keyText() const;

    void syncFromHotkey();
    void modifierCapTapped();
    void keyCapTapped();
    // Escape, a second click on the recording cap, or the recorder leaving the screen.
    void cancel();
    void setHovered(bool hovered);

    // Key events while a stage runs; the recorder takes them all. `flags` are the modifiers
    // held after the change.
    void flagsChanged(uint32_t flags);
    void keyDown(uint32_t keyCode, const std::string& keyGlyph);

    // Fires after every change the caps show.
    Signal<> changed;

    static uint32_t carbonModifiers(uint32_t flags);
    // Control, option, shift, command: "⌃⌥⇧⌘".
    static std::string modifierSymbols(uint32_t flags);

private:
    void beginKeyStage();
    void resetStage(bool success);
    void finishRecording();
    bool save();

    Hotkey hotkey_;
    Executor& executor_;
    Stage stage_ = Stage::idle;
    std::string modifierGlyphs_;
    std::string keyGlyph_;
    uint32_t carbonModifiers_ = 0;
    uint32_t keyCode_ = 0;
    uint32_t accumulatedFlags_ = 0;
    bool isHovered_ = false;
    bool isFinished_ = false;
    std::string refused_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tandle
