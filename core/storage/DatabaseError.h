#pragma once

#include <string>
#include <system_error>

namespace tandle {

// The one error the history database raises: its folder could not be created (the file
// system's error), or SQLite could not open the file (domain "SQLiteHistoryDatabase", code 1).
struct DatabaseError {
    std::string domain;
    int code = 0;
    std::string description;

    static constexpr const char* openDomain = "SQLiteHistoryDatabase";

    static DatabaseError openFailed(const std::string& sqliteMessage) {
        return {openDomain, 1, "Failed to open database: " + sqliteMessage};
    }
    static DatabaseError fileSystem(const std::error_code& error) {
        return {error.category().name(), error.value(), error.message()};
    }
};

} // namespace tandle
