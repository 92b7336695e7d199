/*
 * Decides which actions suit a copied text. Each detector cleans and trims the text itself and
 * returns it in the form its action needs, or none. They are independent except that the note
 * detector asks the command detector first, so one text can yield several actions.
 */
#include "core/text/SmartDetector.h"

#include "core/support/Unicode.h"
#include "core/text/TextScan.h"

#include <unordered_set>

namespace tandle::SmartDetector {

namespace {

constexpr std::size_t maxCommandCharacters = 1000;
constexpr std::size_t minPathCharacters = 2;
constexpr std::size_t maxPathCharacters = 512;
constexpr std::size_t noteCharacters = 250;
constexpr std::size_t noteLines = 4;

const std::unordered_set<std::string_view>& commandWords() {
    static const std::unordered_set<std::string_view> words = {
        "git",    "npm",     "pnpm",   "yarn",    "bun",  "cargo", "swift",    "brew",
        "docker", "kubectl", "python", "python3", "pip",  "pip3",  "curl",     "make",
        "ssh",    "cd",      "cat",    "ls",      "grep", "kill",  "defaults", "code",
        "vim",    "nano",    "sudo",   "npx",     "tar",  "unzip", "chmod",    "chown"};
    return words;
}

// Pieces of the text split at line feeds; a line feed after a carriage return is part of one
// CR LF character and does not split.
std::size_t lineFeedPieces(std::string_view text) {
    // Starts at one because a text without line feeds is one piece; "a\nb\r\nc" gives 2, as only
    // the first break counts.
    std::size_t pieces = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            ++pieces;
    }
    return pieces;
}

} // namespace

std::optional<std::string> detectTerminalCommand(std::string_view input) {
    // Counting stops at one past the limit, which is enough to tell that a text is too long
    // without walking all of it.
    if (unicode::graphemeCountUpTo(input, maxCommandCharacters + 1) > maxCommandCharacters)
        return std::nullopt;
    std::string command = unicode::trimWhiteSpace(unicode::sanitizeUtf8(input));
    if (command.starts_with("$ ") || command.starts_with("> "))
        command = std::string(textscan::trimBlanks(std::string_view(command).substr(2)));
    if (command.empty())
        return std::nullopt;
    // Without a space, find gives npos and substr takes the whole command. Only this copy is
    // lower-cased, so "Git status" is recognised and returned as typed.
    const std::string firstWord = unicode::toLower(command.substr(0, command.find(' ')));
    if (!commandWords().contains(firstWord))
        return std::nullopt;
    return command;
}

std::optional<std::string> detectFilePath(std::string_view input) {
    std::string path = unicode::trimWhiteSpace(unicode::sanitizeUtf8(input));
    // Measured after trimming, so white space around the path doesn't count. A lone "/" is below
    // the minimum of 2.
    const std::size_t length = unicode::graphemeCountUpTo(path, maxPathCharacters + 1);
    if (length < minPathCharacters || length > maxPathCharacters)
        return std::nullopt;
    // A leading "//" is refused here because it would pass the "/" test below.
    if (textscan::contains(path, "\n") || path.starts_with("//"))
        return std::nullopt;
    if (!path.starts_with("/") && !path.starts_with("~/"))
        return std::nullopt;
    return path;
}

std::optional<std::string> detectLongTextForNote(std::string_view input) {
    std::string note = unicode::trimWhiteSpace(unicode::sanitizeUtf8(input));
    // Either measure is enough: a short text of four lines qualifies, and so does one line of 250
    // characters. Counting stops at 250, since more makes no difference.
    if (unicode::graphemeCountUpTo(note, noteCharacters) < noteCharacters &&
        lineFeedPieces(note) < noteLines)
        return std::nullopt;
    // A text beyond the command limit of 1000 characters is no command, so it becomes a note even
    // when it starts with a command word.
    if (detectTerminalCommand(note))
        return std::nullopt;
    return note;
}

// The order of the calls is the order of the returned actions. The cases don't exclude each other:
// a "curl" command with a link in it gives both an open-link and a terminal action.
std::vector<DirectAction> detectDirectActions(std::string_view text) {
    std::vector<DirectAction> actions;
    if (auto url = detectURL(text))
        actions.emplace_back(OpenURLAction{std::move(url->urlString), std::move(url->domain)});
    if (auto command = detectTerminalCommand(text))
        actions.emplace_back(RunTerminalAction{std::move(*command)});
    if (auto path = detectFilePath(text))
        actions.emplace_back(RevealInFinderAction{std::move(*path)});
    if (auto note = detectLongTextForNote(text))
        actions.emplace_back(CreateNoteAction{std::move(*note)});
    return actions;
}

} // namespace tandle::SmartDetector
