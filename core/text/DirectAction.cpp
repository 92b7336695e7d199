/*
 * Maps each kind of direct action to its button title and symbol name.
 */
#include "core/text/DirectAction.h"

namespace tandle {

namespace {

// Merges one lambda per action type into a single visitor; a variant case without a lambda then
// fails to compile.
template <typename... F> struct Overloaded : F... { using F::operator()...; };
template <typename... F> Overloaded(F...) -> Overloaded<F...>;

} // namespace

std::string title(const DirectAction& action) {
    return std::visit(
        Overloaded{
            [](const OpenURLAction& a) { return a.domain; },
            [](const RunTerminalAction&) { return std::string("Open Terminal"); },
            [](const CreateNoteAction&) { return std::string("Open Notes"); },
            [](const RevealInFinderAction&) { return std::string("Reveal in Finder"); },
        },
        action);
}

std::string_view systemImageName(const DirectAction& action) {
    // Indexed by the variant's case number, so the names must stay in the order in which
    // DirectAction lists its types.
    static constexpr std::string_view names[] = {"link", "terminal", "note.text", "folder"};
    return names[action.index()];
}

} // namespace tandle
