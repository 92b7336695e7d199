#pragma once

#include <X11/Xlib.h>

#include <cstddef>
#include <string>

namespace tandle::bench {

// Another client pasting the clipboard's text, as an application does: asks for UTF8_STRING
// and takes the answer whole, in one property or incrementally, on an X connection of its own.
// It runs between other work: pump() takes what has come so far and never waits.
class SelectionReader {
public:
    SelectionReader();
    ~SelectionReader();
    SelectionReader(const SelectionReader&) = delete;
    SelectionReader& operator=(const SelectionReader&) = delete;

    // Asks the present owner for its text.
    bool ask();
    // Takes what the owner has sent; true once the whole text is in (or the owner refused).
    bool pump();
    bool finished() const { return state_ == State::done || state_ == State::failed; }
    bool failed() const { return state_ == State::failed; }
    // Whether the answer comes in pieces and the first of them has come.
    bool takingPieces() const { return pieces_ > 0; }
    std::size_t bytes() const { return text_.size(); }

private:
    enum class State { idle, asked, pieces, done, failed };
    void take(bool deleteAfter);

    Display* display_ = nullptr;
    Window window_ = 0;
    Atom clipboard_ = 0, utf8_ = 0, incr_ = 0, property_ = 0;
    State state_ = State::idle;
    int pieces_ = 0;
    std::string text_;
};

} // namespace tandle::bench
