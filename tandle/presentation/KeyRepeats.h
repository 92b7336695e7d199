#pragma once

#include <QKeyEvent>

#include <optional>

namespace tandle {

// Tells a held key's auto-repeat from a second press that the window system's client library
// took for one: on X11 a release followed within the same moment by a press of the same key reads
// as a repeat, and a quick double press sent by a tool or a remote desktop gives just that. No
// keyboard repeats a key sooner than shortestRepeatDelay after it went down, so a "repeat" that
// soon after a press that was no repeat is a press of its own.
class KeyRepeats {
public:
    static constexpr quint64 shortestRepeatDelay = 100; // ms, as key events count time

    // Whether `press`, read as an auto-repeat, is a new press. Told each press once, in order.
    bool isMisreadRepeat(const QKeyEvent& press) {
        const bool misread = press.isAutoRepeat() && last_ && last_->key == press.key() &&
                             !last_->repeat && press.timestamp() >= last_->timestamp &&
                             press.timestamp() - last_->timestamp < shortestRepeatDelay;
        last_ = Press{press.key(), press.timestamp(), press.isAutoRepeat() && !misread};
        return misread;
    }

private:
    struct Press {
        int key = 0;
        quint64 timestamp = 0;
        bool repeat = false; // a true repeat of a held key
    };
    std::optional<Press> last_;
};

} // namespace tandle
