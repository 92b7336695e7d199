#include "tandle/settings/ShortcutRecorderModel.h"

#include "core/support/Unicode.h"

namespace tandle {

namespace {

// The stored display text split at its last character: the modifiers' glyphs and the key's.
std::pair<std::string, std::string> splitDisplay(const std::string& display) {
    const std::size_t count = unicode::graphemeCount(display);
    if (count < 2)
        return {std::string(), display};
    const std::size_t cut = unicode::graphemePrefixLength(display, count - 1);
    return {display.substr(0, cut), display.substr(cut)};
}

} // namespace

ShortcutRecorderModel::ShortcutRecorderModel(Hotkey hotkey, Executor& executor)
    : hotkey_(std::move(hotkey)), executor_(executor) {
    syncFromHotkey();
}

ShortcutRecorderModel::~ShortcutRecorderModel() = default;

std::string ShortcutRecorderModel::modifierText() const {
    if (stage_ != Stage::idle)
        return modifierGlyphs_;
    return splitDisplay(hotkey_.current().display).first;
}

std::string ShortcutRecorderModel::keyText() const {
    if (stage_ != Stage::idle)
        return keyGlyph_;
    return splitDisplay(hotkey_.current().display).second;
}

void ShortcutRecorderModel::syncFromHotkey() {
    const RecordedShortcut current = hotkey_.current();
    std::tie(modifierGlyphs_, keyGlyph_) = splitDisplay(current.display);
    carbonModifiers_ = current.carbonModifiers;
    keyCode_ = current.keyCode;
}

void ShortcutRecorderModel::modifierCapTapped() {
    if (stage_ == Stage::modifiers) {
        cancel();
        return;
    }
    // The cap keeps showing the old modifiers until a chord is complete.
    refused_.clear();
    stage_ = Stage::modifiers;
    isHovered_ = false;
    accumulatedFlags_ = 0;
    changed();
}

void ShortcutRecorderModel::keyCapTapped() {
    if (stage_ == Stage::key) {
        cancel();
        return;
    }
    refused_.clear();
    beginKeyStage();
}

void ShortcutRecorderModel::beginKeyStage() {
    stage_ = Stage::key;
    isHovered_ = false;
    accumulatedFlags_ = 0;
    changed();
}

void ShortcutRecorderModel::cancel() {
    resetStage(false);
}

void ShortcutRecorderModel::setHovered(bool hovered) {
    const bool next = hovered && stage_ == Stage::idle && !isFinished_;
    if (next == isHovered_)
        return;
    isHovered_ = next;
    changed();
}

void ShortcutRecorderModel::flagsChanged(uint32_t flags) {
    if (stage_ != Stage::modifiers)
        return;
    const uint32_t held = flags & recorder_flags::all;
    if (held != 0) {
        accumulatedFlags_ |= held;
        return;
    }
    // Everything let go: the chord is whatever was held since the first press.
    const uint32_t chord = accumulatedFlags_;
    accumulatedFlags_ = 0;
    if ((chord & recorder_flags::chordMaking) == 0)
        return; // shift alone, or nothing: keep waiting
    carbonModifiers_ = carbonModifiers(chord);
    modifierGlyphs_ = modifierSymbols(chord);
    // Saved with the old key at once. Refused, the new modifiers still go with the key about to
    // be pressed, which may make a free chord.
    if (save())
        refused_.clear();
    else
        refused_ = modifierGlyphs_ + keyGlyph_;
    beginKeyStage();
}

void ShortcutRecorderModel::keyDown(uint32_t keyCode, const std::string& keyGlyph) {
    if (stage_ == Stage::idle)
        return;
    if (keyCode == escapeKeyCode) {
        cancel();
        return;
    }
    if (stage_ != Stage::key)
        return; // the modifiers stage swallows every other key
    keyCode_ = keyCode;
    keyGlyph_ = keyGlyph;
    if (save()) {
        refused_.clear();
        finishRecording();
    } else {
        refused_ = modifierGlyphs_ + keyGlyph_;
        resetStage(false);
    }
}

bool ShortcutRecorderModel::save() {
    return hotkey_.save(RecordedShortcut{keyCode_, carbonModifiers_, modifierGlyphs_ + keyGlyph_});
}

void ShortcutRecorderModel::resetStage(bool success) {
    stage_ = Stage::idle;
    isHovered_ = false;
    if (success)
        isFinished_ = true;
    accumulatedFlags_ = 0;
    // What the hot-key centre holds now: the saved chord, or the old one after a refusal.
    syncFromHotkey();
    changed();
}

void ShortcutRecorderModel::finishRecording() {
    resetStage(true);
    // Never cancelled: a second recording within the look's time ends early with the first.
    std::weak_ptr<bool> alive = alive_;
    executor_.postMainAfter(confirmationSeconds, [this, alive] {
        if (!alive.lock())
            return;
        isFinished_ = false;
        changed();
    });
}

uint32_t ShortcutRecorderModel::carbonModifiers(uint32_t flags) {
    uint32_t mask = 0;
    if (flags & recorder_flags::command)
        mask += 256;
    if (flags & recorder_flags::shift)
        mask += 512;
    if (flags & recorder_flags::option)
        mask += 2048;
    if (flags & recorder_flags::control)
        mask += 4096;
    return mask;
}

std::string ShortcutRecorderModel::modifierSymbols(uint32_t flags) {
    std::string symbols;
    if (flags & recorder_flags::control)
        symbols += "⌃";
    if (flags & recorder_flags::option)
        symbols += "⌥";
    if (flags & recorder_flags::shift)
        symbols += "⇧";
    if (flags & recorder_flags::command)
        symbols += "⌘";
    return symbols;
}

} // namespace tandle
