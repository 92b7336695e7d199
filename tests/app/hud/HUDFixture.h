#pragma once

// Core headers before any Qt header: Qt's `emit` macro would break the signal header.
#include "tandle/system/PasteStackHUDController.h"

#include "support/TempDir.h"
#include "tandle/platform/UserDefaults.h"

#include <QString>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tandle::test {

inline ClipboardItem textItem(const std::string& text) {
    ClipboardItem item;
    item.id = Uuid::generate();
    item.kind = ItemKind::text;
    item.text = text;
    return item;
}

// A real paste stack and settings file, with the rest of the system recorded: what was written
// to the clipboard, whether the stack keys and the Ctrl+V listener run, how often "Pop" sounded.
// The stack's change callback shows or hides the panel, as the application shell does.
struct HUDFixture {
    TempDir dir;
    std::unique_ptr<UserDefaults> defaults =
        UserDefaults::openFile(QString::fromStdString((dir / "settings.ini").string()));
    PasteStack stack;
    std::set<Uuid> vanished;
    std::vector<std::string> written;
    bool hotkeysActive = false;
    bool listening = false;
    int listenerStops = 0;
    int pops = 0;
    std::function<void()> duringWrite;
    std::unique_ptr<PasteStackHUDController> controller;

    HUDFixture() { makeController(); }

    void makeController() {
        controller.reset();
        PasteStackHUDServices services;
        services.canCopy = [this](const ClipboardItem& item) {
            return !vanished.contains(item.id);
        };
        services.writeItem = [this](const ClipboardItem& item) {
            written.push_back(item.text.value_or(""));
            if (duringWrite)
                duringWrite();
        };
        services.activateHotkeys = [this] { hotkeysActive = true; };
        services.deactivateHotkeys = [this] { hotkeysActive = false; };
        services.startPasteListener = [this] { listening = true; };
        services.stopPasteListener = [this] {
            listening = false;
            ++listenerStops;
        };
        services.playEndSound = [this] { ++pops; };
        controller = std::make_unique<PasteStackHUDController>(stack, *defaults, services);
        stack.setOnChange([this] {
            if (stack.isActive())
                controller->show();
            else
                controller->hide();
        });
    }

    // Loads one text item per letter and writes the first, as the views that start a stack do.
    std::vector<ClipboardItem> start(const std::string& letters, bool looping) {
        std::vector<ClipboardItem> items;
        for (char c : letters)
            items.push_back(textItem(std::string(1, c)));
        stack.start(items, looping);
        written.push_back(letters.substr(0, 1));
        controller->show();
        return items;
    }

    std::string stackLetters() const {
        std::string s;
        for (const auto& item : stack.items())
            s += item.text.value_or("?");
        return s;
    }
};

} // namespace tandle::test
