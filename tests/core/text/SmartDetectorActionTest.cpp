/*
 * Checks which texts count as a terminal command, a file path or a note, and how
 * detectDirectActions gathers those findings and a link into one ordered list. The detectors
 * influence each other: a text taken as a command is not offered as a note as well. The item
 * functions apply the same detection to clipboard items, but give nothing unless the item is of
 * the text kind and has text. Small tests for action titles, action equality and shortcut
 * modifiers complete the set.
 */
#include "core/text/GlobalShortcut.h"
#include "core/text/ItemDetection.h"
#include "core/text/SmartDetector.h"

#include <gtest/gtest.h>

#include <string>

using namespace tandle;

namespace {

// The result is the cleaned text that the detector hands back, or an empty optional when it does
// not recognise the input. Command and path tables share this type.
struct OptionalTextCase {
    const char* name;
    std::string text;
    std::optional<std::string> result;
};

// Serves both tables. Names such as "empty" may appear in each, because they need to be unique
// only within one instantiation.
std::string nameOf(const ::testing::TestParamInfo<OptionalTextCase>& info) {
    return info.param.name;
}

class DetectTerminalCommand : public ::testing::TestWithParam<OptionalTextCase> {};

TEST_P(DetectTerminalCommand, RecognisesKnownFirstWords) {
    EXPECT_EQ(SmartDetector::detectTerminalCommand(GetParam().text), GetParam().result);
}

// The first word ends at a space and is compared in lower case, but the returned text keeps its
// capitals. A tab does not end the word, so "git\tstatus" is one unknown word. A leading "$" or
// ">" prompt is removed with the blanks around it: "  $   ls -la \t" gives "ls -la", and a prompt
// with nothing after it gives no command.
INSTANTIATE_TEST_SUITE_P(
    Texts, DetectTerminalCommand,
    ::testing::Values(
        OptionalTextCase{"plain_command", "git status", "git status"},
        OptionalTextCase{"dollar_prompt_dropped", "  $   ls -la \t", "ls -la"},
        OptionalTextCase{"angle_prompt_dropped", "> cd /tmp", "cd /tmp"},
        OptionalTextCase{"capitals_compared_lower_kept", "SUDO Make Install", "SUDO Make Install"},
        OptionalTextCase{"only_prefix_of_command_word", "gitk --all", std::nullopt},
        OptionalTextCase{"unknown_word", "hello world", std::nullopt},
        OptionalTextCase{"command_alone", "make", "make"},
        OptionalTextCase{"line_breaks_kept", "cd /tmp\nmake", "cd /tmp\nmake"},
        OptionalTextCase{"tab_is_not_the_word_end", "git\tstatus", std::nullopt},
        OptionalTextCase{"prompt_alone", "$ ", std::nullopt},
        OptionalTextCase{"cyrillic_text", "\u043F\u0440\u0438\u0432\u0435\u0442", std::nullopt},
        OptionalTextCase{"empty", "", std::nullopt}),
    nameOf);

TEST(DetectTerminalCommand, IgnoresTextsOver1000Characters) {
    const std::string command = "git commit -m " + std::string(986, 'x');
    // Guards the arithmetic above: "git commit -m " has 14 characters, and 14 + 986 is exactly the
    // limit. The next two checks mean something only at that length.
    ASSERT_EQ(command.size(), 1000u);
    EXPECT_TRUE(SmartDetector::detectTerminalCommand(command));
    EXPECT_FALSE(SmartDetector::detectTerminalCommand(command + "x"));
}

class DetectFilePath : public ::testing::TestWithParam<OptionalTextCase> {};

TEST_P(DetectFilePath, AcceptsAbsoluteAndHomePathsOnOneLine) {
    EXPECT_EQ(SmartDetector::detectFilePath(GetParam().text), GetParam().result);
}

// White space around the text is trimmed before the one-line rule applies, so a trailing line
// break does no harm while an inner one rejects the text. A tilde must be followed directly by a
// slash: "~/" passes and "~anna/x" does not. A lone "/" and a leading "//" are refused as well.
INSTANTIATE_TEST_SUITE_P(
    Texts, DetectFilePath,
    ::testing::Values(OptionalTextCase{"absolute", " /usr/local/bin \n", "/usr/local/bin"},
                      OptionalTextCase{"home", "~/", "~/"},
                      OptionalTextCase{"lone_slash", "/", std::nullopt},
                      OptionalTextCase{"double_slash", "//server/share", std::nullopt},
                      OptionalTextCase{"two_lines", "/a\n/b", std::nullopt},
                      OptionalTextCase{"relative", "docs/readme.md", std::nullopt},
                      OptionalTextCase{"tilde_user", "~anna/x", std::nullopt},
                      OptionalTextCase{"non_latin", "/home/\u05E9\u05DC\u05D5\u05DD",
                                       "/home/\u05E9\u05DC\u05D5\u05DD"},
                      OptionalTextCase{"empty", "", std::nullopt}),
    nameOf);

TEST(DetectFilePath, AcceptsAtMost512Characters) {
    // One slash and 511 letters make the 512 characters that are still accepted.
    const std::string path = "/" + std::string(511, 'a');
    EXPECT_TRUE(SmartDetector::detectFilePath(path));
    EXPECT_FALSE(SmartDetector::detectFilePath(path + "a"));
}

TEST(DetectLongTextForNote, NeedsFourLinesOr250Characters) {
    EXPECT_FALSE(SmartDetector::detectLongTextForNote("one\ntwo\nthree"));
    // Trimming comes first and the blank line in the middle counts, which leaves exactly four
    // lines. The returned note is the trimmed text.
    EXPECT_EQ(SmartDetector::detectLongTextForNote("\n one\ntwo\n\nfour \n"), "one\ntwo\n\nfour");
    // CR LF is one character that does not split.
    EXPECT_FALSE(SmartDetector::detectLongTextForNote("a\r\nb\r\nc\r\nd"));
    // These texts have a single line, so length alone decides, and the limit lies between 249 and
    // 250.
    EXPECT_FALSE(SmartDetector::detectLongTextForNote(std::string(249, 'w')));
    EXPECT_TRUE(SmartDetector::detectLongTextForNote(std::string(250, 'w')));
    // Characters, not bytes: 249 emoji stay short.
    std::string emoji;
    // Each emoji takes four bytes, so this makes 996 bytes, far over 250 if bytes were counted.
    for (int i = 0; i < 249; ++i)
        emoji += "\U0001F600";
    EXPECT_FALSE(SmartDetector::detectLongTextForNote(emoji));
}

TEST(DetectLongTextForNote, IsNoNoteWhenTheTextIsACommand) {
    // Four lines would make this a note, but the leading "git" makes it a command and that takes
    // precedence.
    EXPECT_FALSE(SmartDetector::detectLongTextForNote("git add .\ngit commit\ngit push\nls"));
    // Over 1000 characters a text is never a command, so it is a note again.
    const std::string longCommand = "git " + std::string(1000, 'x');
    EXPECT_EQ(SmartDetector::detectLongTextForNote(longCommand), longCommand);
}

TEST(DetectDirectActions, ListsEveryActionInFixedOrder) {
    const std::string text = "cd ~/www.example.com/src\nmake\nmake install\nls";
    const std::vector<DirectAction> expected = {
        OpenURLAction{"https://www.example.com/src", "example.com"},
        RunTerminalAction{text},
    };
    EXPECT_EQ(SmartDetector::detectDirectActions(text), expected);

    // One text can be two things at once: the bare domain at its end gives a link, and the leading
    // "~/" makes the whole text a path.
    const std::string path = "~/notes/example.com";
    const std::vector<DirectAction> pathActions = {
        OpenURLAction{"https://example.com", "example.com"}, RevealInFinderAction{path}};
    EXPECT_EQ(SmartDetector::detectDirectActions(path), pathActions);

    // The "/line" at the end is no path, since that rule looks at the text as a whole, which
    // starts with a word and has four lines.
    const std::string note = "line\nline\nline\n/line";
    EXPECT_EQ(SmartDetector::detectDirectActions(note),
              std::vector<DirectAction>{CreateNoteAction{note}});
    EXPECT_TRUE(SmartDetector::detectDirectActions("").empty());
}

TEST(DirectAction, HasTitleAndSymbolPerCase) {
    // The link shows its domain as the title, unlike the other actions here, whose titles are
    // fixed labels unrelated to their payload.
    const DirectAction link = OpenURLAction{"https://example.com", "example.com"};
    EXPECT_EQ(title(link), "example.com");
    EXPECT_EQ(systemImageName(link), "link");
    EXPECT_EQ(title(RunTerminalAction{"ls"}), "Open Terminal");
    EXPECT_EQ(systemImageName(RunTerminalAction{"ls"}), "terminal");
    EXPECT_EQ(title(CreateNoteAction{"n"}), "Open Notes");
    EXPECT_EQ(systemImageName(CreateNoteAction{"n"}), "note.text");
    EXPECT_EQ(title(RevealInFinderAction{"/"}), "Reveal in Finder");
    EXPECT_EQ(systemImageName(RevealInFinderAction{"/"}), "folder");
}

TEST(DirectAction, EqualOnlyForSameCaseAndPayload) {
    EXPECT_EQ(DirectAction{CreateNoteAction{"x"}}, DirectAction{CreateNoteAction{"x"}});
    // The payload is the same "x" on both sides, so the kind of action alone must make them
    // differ.
    EXPECT_NE(DirectAction{CreateNoteAction{"x"}}, DirectAction{RunTerminalAction{"x"}});
    EXPECT_NE(DirectAction{CreateNoteAction{"x"}}, DirectAction{CreateNoteAction{"y"}});
}

TEST(ItemDetection, AppliesToTextItemsWithTextOnly) {
    ClipboardItem item;
    item.kind = ItemKind::text;
    item.text = "#abc";
    // Each short digit is doubled, so "#abc" becomes AA, BB, CC, which is 170, 187 and 204 out of
    // 255. Alpha is 1 because a hex code carries none.
    EXPECT_EQ(detectedColor(item),
              (DetectedColor{"#AABBCC", 170 / 255.0, 187 / 255.0, 204 / 255.0, 1}));
    item.text = "git status";
    EXPECT_EQ(directActions(item), std::vector<DirectAction>{RunTerminalAction{"git status"}});

    // The item keeps its text kind but loses the text itself, a state both functions must accept
    // without reading the empty optional.
    item.text.reset();
    EXPECT_FALSE(detectedColor(item));
    EXPECT_TRUE(directActions(item).empty());

    ClipboardItem file;
    file.kind = ItemKind::file;
    // The text holds a colour code and the path is absolute, so the item's kind is what must
    // suppress both results.
    file.text = "#abc /tmp";
    file.filePath = "/tmp";
    EXPECT_FALSE(detectedColor(file));
    EXPECT_TRUE(directActions(file).empty());
}

TEST(GlobalShortcut, NeedsCommandOptionOrControl) {
    // One modifier of the three is enough, and none at all is refused.
    EXPECT_FALSE(isValidGlobalShortcut(false, false, false));
    EXPECT_TRUE(isValidGlobalShortcut(true, false, false));
    EXPECT_TRUE(isValidGlobalShortcut(false, true, false));
    EXPECT_TRUE(isValidGlobalShortcut(false, false, true));
}

} // namespace
