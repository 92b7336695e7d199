#pragma once

#include <QString>

#include <vector>

namespace tandle::gallery {

// The toast with short and long messages, and the New Tag prompt over the popover that asks for
// it, saved as `stem`-toast-*.png and `stem`-new-tag.png. Returns the number of files that
// could not be written.
int saveToastAndPromptShots(const QString& stem, const QString& theme);

// A notice about the history's or the settings' file as the program words it, and the path it
// names.
struct FileNotice {
    const char* name;
    QString message;
    QString path;
};
// Every such notice, for a history in a long folder with a space and Cyrillic letters; a
// settings file is set aside in `scratchFolder` for its notice.
std::vector<FileNotice> fileNotices(const QString& scratchFolder);

} // namespace tandle::gallery
