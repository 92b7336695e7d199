#pragma once

#include "tandle/system/PasteStackHUDController.h"

#include "support/FakeAccessibilityTrust.h"
#include "support/FakeGlobalHotkeys.h"
#include "support/FakeKeyWatcher.h"
#include "support/StoreFixture.h"
#include "tandle/system/AccessibilityAccess.h"
#include "tandle/system/PasteQueueMonitor.h"
#include "tandle/system/StackHotkeyManager.h"

#include <QString>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace tandle::test {

// A running stack among real parts: a history store and its settings in a temp folder, the stack
// hot keys on a table of global keys, the Ctrl+V listener on a key watcher the test types into.
// Items are files in the temp folder, so deleting one makes its content vanish for the store.
// The stack's change callback shows or hides the panel, as the application shell does; what is
// written to the clipboard and every "Pop" are recorded.
struct HUDFixture : StoreFixture {
    FakeGlobalHotkeys hotkeys;
    StackHotkeyManager keys{hotkeys, executor};
    FakeKeyWatcher watcher;
    FakeAccessibilityTrust trust;
    AccessibilityAccess access{trust, executor};
    PasteQueueMonitor monitor{watcher, trust, executor, access};
    PasteStack stack;
    std::vector<std::string> written;
    int listenerStops = 0;
    int pops = 0;
    std::function<void()> duringWrite;
    std::unique_ptr<PasteStackHUDController> controller;

    HUDFixture() {
        trust.trusted = true;
        std::filesystem::create_directories(dir / "files");
        monitor.stackIsActive = [this] { return stack.isActive(); };
        monitor.advance = [this] { controller->advance(); };
        makeController();
    }

    // The rows' thumbnails as the program gives them: the store's image file; none ready yet.
    PasteStackHUDView::Services storeThumbnails() {
        return {[this](const ClipboardItem& item) -> std::optional<QString> {
                    const auto path = store.imageURL(item);
                    return path ? std::optional(QString::fromStdString(path->string()))
                                : std::nullopt;
                },
                [](const QUrl&, int) { return QPixmap(); }};
    }

    void makeController() { makeController(storeThumbnails()); }
    void makeController(PasteStackHUDView::Services viewServices) {
        controller.reset();
        PasteStackHUDServices services{
            [this](const ClipboardItem& item) { return store.canCopy(item); },
            [this](const ClipboardItem& item) {
                written.push_back(item.fileName.value_or("?"));
                if (duringWrite)
                    duringWrite();
            },
            [this] { monitor.start(); },
            [this] {
                monitor.stop();
                ++listenerStops;
            }};
        services.activateHotkeys = [this] { keys.activate(); };
        services.deactivateHotkeys = [this] { keys.deactivate(); };
        services.playEndSound = [this] { ++pops; };
        controller = std::make_unique<PasteStackHUDController>(stack, *defaults, services,
                                                               std::move(viewServices));
        controller->bindHotkeys(keys.onTrigger, keys.onSelectPrevious, keys.onSelectNext,
                                keys.onCancel);
        stack.setOnChange([this] {
            if (stack.isActive())
                controller->show();
            else
                controller->hide();
        });
    }

    std::filesystem::path fileFor(char letter) const {
        return dir / "files" / std::string(1, letter);
    }

    // One file item per letter, its file on disk; loaded and its first item written, as the
    // views that start a stack do.
    std::vector<ClipboardItem> start(const std::string& letters, bool looping) {
        std::vector<ClipboardItem> items;
        for (char c : letters) {
            std::ofstream(fileFor(c)) << c;
            ClipboardItem item;
            item.id = Uuid::generate();
            item.kind = ItemKind::file;
            item.filePath = fileFor(c).string();
            item.fileName = std::string(1, c);
            items.push_back(item);
        }
        stack.start(items, looping);
        written.push_back(letters.substr(0, 1));
        controller->show();
        return items;
    }

    void vanish(const QString& letters) {
        for (QChar c : letters)
            std::filesystem::remove(fileFor(static_cast<char>(c.unicode())));
    }

    bool keysRunning() const { return keys.isActive.get() && hotkeys.held.size() == 4; }
    bool listening() const { return monitor.state() == PasteQueueMonitor::State::listening; }

    std::string stackLetters() const {
        std::string s;
        for (const auto& item : stack.items())
            s += item.fileName.value_or("?");
        return s;
    }
};

} // namespace tandle::test
