#pragma once

// The core's signal headers go before any Qt header, whose `emit` macro breaks them.
#include "core/support/ManualExecutor.h"
#include "support/SettingsFixture.h"
#include "tandle/platform/X11Hotkeys.h"
#include "tandle/settings/ShortcutRecorderView.h"
#include "tandle/system/HotkeyCenter.h"

#include <QProcess>
#include <QTest>

// X11 last: its macros (None, Bool, ...) clash with Qt's names.
#include "KeyTestClient.h"

namespace tandle::test {

// The recorder in a focused window, on the real global keys of a private X server; keys are
// typed by another client as a keyboard would.
struct ShortcutRecording : SettingsFixture {
    std::unique_ptr<X11Hotkeys> hotkeys = X11Hotkeys::open();
    std::unique_ptr<HotkeyCenter> center;
    std::unique_ptr<ShortcutRecorderView> recorder;
    int summons = 0;

    bool start() {
        if (!hotkeys)
            return false;
        center = std::make_unique<HotkeyCenter>(*defaults, *hotkeys, executor);
        center->onTrigger = [this] { ++summons; };
        if (!center->registerHotkey())
            return false;
        recorder = std::make_unique<ShortcutRecorderView>(*center, executor);
        recorder->show();
        recorder->activateWindow();
        return QTest::qWaitForWindowActive(recorder.get());
    }
    // Types the chords and waits until the summon key has been answered that many times.
    bool summonsAfter(const QStringList& chords, int expected) {
        if (!KeyTestClient::type(chords))
            return false;
        return summonsAnswered(expected);
    }
    // Waits until the summon key has been answered that many times in all.
    bool summonsAnswered(int expected) {
        // Each press is answered on the main queue.
        if (!QTest::qWaitFor([&] { return summons + int(executor.pendingMain()) >= expected; },
                             5000))
            return false;
        executor.runMain();
        return summons == expected;
    }
};

// The server's keyboard set to `layouts` ("ru,us") for the life of this object, then back to
// plain "us" with the first group on.
class KeyboardLayout {
public:
    KeyboardLayout(KeyTestClient& client, const QString& layouts) : client_(client) {
        set_ = QProcess::execute("setxkbmap", {"-layout", layouts}) == 0;
    }
    ~KeyboardLayout() {
        client_.lockGroup(0);
        QProcess::execute("setxkbmap", {"-layout", "us"});
    }
    KeyboardLayout(const KeyboardLayout&) = delete;
    KeyboardLayout& operator=(const KeyboardLayout&) = delete;

    // True once the layout is set and the group is on.
    bool lockGroup(unsigned group) { return set_ && client_.lockGroup(group); }

private:
    KeyTestClient& client_;
    bool set_ = false;
};

} // namespace tandle::test
