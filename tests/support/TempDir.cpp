/*
 * Makes a uniquely named temp folder for a test and removes it with its contents at the end.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace tandle::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tandle-test-XXXXXX").string();
    // mkdtemp writes the final name into the pattern itself.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temp folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

} // namespace tandle::test
