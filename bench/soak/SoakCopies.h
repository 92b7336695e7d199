#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tandle::bench {

// Another application that copies, as a user of the soak would: texts, 4K images (PNG) and
// lists of files, each by a new owner of the CLIPBOARD selection (the tests' ClipboardOwner),
// and a look into the program's history file to tell whether each copy was recorded.
class SoakCopies {
public:
    enum class Kind { text, image, files };

    // `work` holds the images and files copied; `history` is the program's history file.
    SoakCopies(std::filesystem::path work, std::filesystem::path history);
    ~SoakCopies();
    SoakCopies(const SoakCopies&) = delete;
    SoakCopies& operator=(const SoakCopies&) = delete;

    // Takes the clipboard with a new copy of `kind`, number `n` (every copy differs); false
    // when the owner did not start.
    bool copy(Kind kind, int n);
    // Takes the clipboard with this text; with a text read from `file` instead, which may be
    // too large for an argument, whose rows are told by its first 64 bytes.
    bool copyText(const std::string& text);
    bool copyTextFile(const std::filesystem::path& file);
    // Whether the latest copy is in the history (once is enough: it is never asked again).
    bool latestRecorded() const;
    // Whether the history holds this text, or a text with this beginning (64 characters).
    bool textRecorded(const std::string& text, bool beginningOnly) const;
    // What tells the latest copy's row: its text or beginning, or its first file's path.
    const std::string& marker() const { return marker_; }

    // Words the texts are made of, for searches that find some of them.
    static const std::vector<std::string>& words();

private:
    bool startOwner(const std::vector<std::string>& arguments);
    std::string writeImage(int n);
    void reap();

    std::filesystem::path work_;
    std::filesystem::path history_;
    std::vector<pid_t> owners_; // the current owner, and former ones not yet ended
    Kind kind_ = Kind::text;
    std::string marker_;          // the text, or the first file's path
    bool markerIsPrefix_ = false; // a text told by its beginning alone
    double copiedAt_ = 0;         // wall-clock seconds, for an image
    std::string lastImage_;
};

} // namespace tandle::bench
