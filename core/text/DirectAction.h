#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace tandle {

// The one-click actions offered for a copied text; the direct-action handler performs them.
struct OpenURLAction {
    std::string urlString;
    std::string domain;
    friend bool operator==(const OpenURLAction&, const OpenURLAction&) = default;
};

struct RunTerminalAction {
    std::string command;
    friend bool operator==(const RunTerminalAction&, const RunTerminalAction&) = default;
};

struct CreateNoteAction {
    std::string text;
    friend bool operator==(const CreateNoteAction&, const CreateNoteAction&) = default;
};

struct RevealInFinderAction {
    std::string path;
    friend bool operator==(const RevealInFinderAction&, const RevealInFinderAction&) = default;
};

// The cases in their declared order; equal when the same case holds equal payloads.
using DirectAction =
    std::variant<OpenURLAction, RunTerminalAction, CreateNoteAction, RevealInFinderAction>;

// The button title: the domain for a link, a fixed text otherwise.
std::string title(const DirectAction& action);
// The name of the action's symbol in the symbol registry.
std::string_view systemImageName(const DirectAction& action);

} // namespace tandle
