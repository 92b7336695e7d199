#pragma once

#include <QByteArray>
#include <QList>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace tandle::test {

// What a typist's finger does to one key (a key sym name: "Control_L", "b", "Escape"), `pause`
// ms after the step before.
struct KeyStep {
    enum Move { press, release, tap }; // a tap lets the key go at once
    QByteArray key;
    Move move = tap;
    int pause = 0;
};

// `word`'s letters tapped one after another, the first `first` ms after the step before.
inline QList<KeyStep> taps(const QByteArray& word, int first, int between) {
    QList<KeyStep> steps;
    for (char letter : word)
        steps.append({QByteArray(1, letter), KeyStep::tap, steps.isEmpty() ? first : between});
    return steps;
}

// Types `steps` as from a keyboard, through XTest on a connection of its own that the server
// times, while the caller's event loop goes on; true once the server has typed them all. Unlike
// xdotool, which keeps each letter down for half its delay, a tapped letter is let go at once:
// no key it typed is down when another client types the same key.
inline bool typeLikeAKeyboard(const QList<KeyStep>& steps, int timeout) {
    auto done = std::make_shared<std::atomic<int>>(0); // 1 typed, -1 failed
    std::thread typist([steps, done] {
        Display* d = XOpenDisplay(nullptr);
        if (!d) {
            *done = -1;
            return;
        }
        for (const KeyStep& step : steps) {
            const unsigned code = XKeysymToKeycode(d, XStringToKeysym(step.key.constData()));
            if (code == 0) { // no such key: sent, it would end the process
                XCloseDisplay(d);
                *done = -1;
                return;
            }
            const auto pause = static_cast<unsigned long>(step.pause);
            if (step.move != KeyStep::release)
                XTestFakeKeyEvent(d, code, True, pause);
            if (step.move != KeyStep::press)
                XTestFakeKeyEvent(d, code, False, step.move == KeyStep::tap ? 0 : pause);
        }
        // The server has typed them all once it answers.
        XSync(d, False);
        XCloseDisplay(d);
        *done = 1;
    });
    const bool typed = QTest::qWaitFor([&] { return *done != 0; }, timeout) && *done == 1;
    if (*done != 0)
        typist.join();
    else
        typist.detach();
    return typed;
}

// The summon shortcut Ctrl+B as a person presses it, each key `between` ms after the one before.
inline QList<KeyStep> summonChord(int first, int between) {
    return {{"Control_L", KeyStep::press, first},
            {"b", KeyStep::press, between},
            {"b", KeyStep::release, between},
            {"Control_L", KeyStep::release, between}};
}

} // namespace tandle::test
