/*
 * Pastes the clipboard over its own X connection, driven by events rather than by waiting. A
 * request moves the state to asked; the owner's notification then leads either to a whole answer
 * read at once or to the piecewise state, where each new property value is read and deleted until
 * an empty one ends it. The text gathers in one string, and the state decides which events count.
 */
#include "SelectionReader.h"

#include <X11/Xatom.h>

namespace tandle::bench {

SelectionReader::SelectionReader() {
    display_ = XOpenDisplay(nullptr);
    // Without a display the object stays usable but idle: ask() returns false and pump() skips its
    // loop.
    if (!display_)
        return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    // The owner sends each piece once the last one was deleted, which this hears of.
    XSelectInput(display_, window_, PropertyChangeMask);
    clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
    utf8_ = XInternAtom(display_, "UTF8_STRING", False);
    incr_ = XInternAtom(display_, "INCR", False);
    property_ = XInternAtom(display_, "TANDLE_BENCH_PASTE", False);
}

SelectionReader::~SelectionReader() {
    if (display_)
        XCloseDisplay(display_);
}

bool SelectionReader::ask() {
    if (!display_)
        return false;
    // Text and piece count start afresh, so a reader can ask again after an earlier answer.
    text_.clear();
    pieces_ = 0;
    XConvertSelection(display_, clipboard_, utf8_, property_, window_, CurrentTime);
    XFlush(display_);
    state_ = State::asked;
    return true;
}

void SelectionReader::take(bool deleteAfter) {
    long offset = 0;
    while (true) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // Offset and length count 4-byte units, so one read brings up to 4 MiB. A text of
        // 5,000,000 bytes takes two: 4,194,304 bytes, then 805,696 from offset 1,048,576. Nothing
        // is deleted by the read itself, as the rest is still needed.
        if (XGetWindowProperty(display_, window_, property_, offset, 1 << 20, False,
                               AnyPropertyType, &type, &format, &count, &after, &data) != Success) {
            state_ = State::failed;
            return;
        }
        if (type == incr_) {
            // The answer comes in pieces: deleting the property asks for the first.
            XFree(data);
            XDeleteProperty(display_, window_, property_);
            XFlush(display_);
            state_ = State::pieces;
            return;
        }
        const std::size_t bytes = count * static_cast<unsigned long>(format / 8);
        text_.append(reinterpret_cast<const char*>(data), bytes);
        XFree(data);
        if (state_ == State::pieces && bytes == 0 && offset == 0) {
            state_ = State::done; // the empty piece ends an incremental answer
            XDeleteProperty(display_, window_, property_);
            XFlush(display_);
            return;
        }
        offset += static_cast<long>(bytes / 4);
        if (after == 0)
            break;
    }
    // The closing empty piece has returned above, so only pieces with text are counted.
    if (state_ == State::pieces)
        ++pieces_;
    else
        state_ = State::done;
    if (deleteAfter || state_ == State::done) {
        XDeleteProperty(display_, window_, property_);
        XFlush(display_);
    }
}

bool SelectionReader::pump() {
    while (display_ && !finished() && XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (state_ == State::asked && event.type == SelectionNotify) {
            // The owner refused, or there is none: no property was written.
            if (event.xselection.property == None)
                state_ = State::failed;
            else
                take(false);
        } else if (state_ == State::pieces && event.type == PropertyNotify &&
                   event.xproperty.atom == property_ && event.xproperty.state == PropertyNewValue) {
            // Only new values count, as the deletions made in take() raise PropertyNotify too. The
            // one for the INCR announcement itself arrives while the state is still asked and is
            // passed over.
            take(true);
        }
    }
    return finished();
}

} // namespace tandle::bench
