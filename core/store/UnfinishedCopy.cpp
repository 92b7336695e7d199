/*
 * Stores the four counts as a small text record: a header line, then saved, files, changes and
 * lost, separated by spaces. Reading relies on the exact header and order that writing uses, so
 * both must change together.
 */
#include "core/store/UnfinishedCopy.h"

#include <fstream>
#include <string>
#include <system_error>

namespace tandle {

namespace {

constexpr const char* unfinishedHeader = "tandle-unfinished-copy 1";

} // namespace

std::filesystem::path UnfinishedCopy::pathBeside(const std::filesystem::path& historyFile) {
    return historyFile.string() + ".unfinished-copy";
}

std::optional<UnfinishedCopy> UnfinishedCopy::read(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string first;
    if (!in || !std::getline(in, first) || first != unfinishedHeader)
        return std::nullopt;
    UnfinishedCopy copy;
    in >> copy.saved >> copy.files;
    // The first two counts are required and must agree: 3 of 5 is accepted, 5 of 3 is refused.
    if (!in || copy.saved > copy.files)
        return std::nullopt;
    // Written by an earlier version without it: none.
    if (!(in >> copy.changes))
        copy.changes = 0;
    else if (!(in >> copy.lost))
        copy.lost = 0;
    return copy;
}

bool UnfinishedCopy::write(const std::filesystem::path& path) const {
    // Written whole under another name, then renamed: a reader finds the old record or the new.
    const std::filesystem::path partial = path.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::trunc);
        out << unfinishedHeader << '\n'
            << saved << ' ' << files << ' ' << changes << ' ' << lost << '\n';
        // Flushing brings buffered write errors into the stream's state, so a full disk is noticed
        // before the rename replaces the old record.
        out.flush();
        if (!out)
            return false;
    }
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    if (!error)
        return true;
    std::filesystem::remove(partial, error);
    return false;
}

} // namespace tandle
