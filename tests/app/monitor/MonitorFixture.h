#pragma once

#include "tandle/system/ClipboardMonitor.h"

#include "TestImages.h"
#include "core/support/Log.h"
#include "support/FakeClipboard.h"
#include "support/FakeFrontmostApplication.h"
#include "support/StoreFixture.h"
#include "tandle/toast/ToastPresenter.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tandle::test {

// A monitor among real parts: a history store and settings in a temp folder, the real toast
// presenter, and a clipboard the test copies into. Time and both queues move only when the
// test says so; every preview and every "Clipboard" log line is kept.
struct MonitorFixture : StoreFixture {
    FakeClipboard clipboard;
    FakeFrontmostApplication frontmost;
    ToastPresenter toasts{executor};
    std::unique_ptr<ClipboardMonitor> monitor;
    std::vector<PasteboardPreview> previews;
    std::vector<std::pair<LogLevel, std::string>> logs;
    Log::Sink previousSink;

    MonitorFixture() {
        previousSink = Log::setSink(
            [this](LogLevel level, std::string_view category, std::string_view message) {
                if (category == "Clipboard")
                    logs.emplace_back(level, std::string(message));
            });
        store.load();
        frontmost.set("org.example.Editor", "Editor");
        makeMonitor();
    }
    ~MonitorFixture() {
        monitor.reset();
        Log::setSink(previousSink);
    }

    void makeMonitor() {
        monitor = std::make_unique<ClipboardMonitor>(store, clipboard, frontmost, *defaults, toasts,
                                                     executor, clock);
        monitor->onPasteboardChange = [this](const PasteboardPreview& p) { previews.push_back(p); };
    }

    // One turn of the poll loop: the timer fires, the owner answers, background work finishes.
    void poll() {
        executor.advance(ClipboardMonitor::pollInterval);
        clipboard.answerReads();
        executor.drain();
    }

    bool logged(LogLevel level, const std::string& line) const {
        for (const auto& [l, message] : logs)
            if (l == level && message == line)
                return true;
        return false;
    }

    static ClipboardContents text(const QString& string, QStringList types = {"UTF8_STRING"}) {
        ClipboardContents c;
        c.types = std::move(types);
        c.string = string;
        return c;
    }

    static QByteArray encoded(int width, int height, const char* format) {
        return encodedImage(width, height, format);
    }
};

} // namespace tandle::test
