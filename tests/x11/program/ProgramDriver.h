#pragma once

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <filesystem>
#include <optional>

// How the whole-program tests drive the program from outside, as a person would: xdotool for
// keys and windows, the history file read as another reader.
namespace tandle::test {

inline bool xdotool(const QStringList& arguments) {
    return QProcess::execute("xdotool", arguments) == 0;
}

inline QString xdotoolOutput(const QStringList& arguments) {
    QProcess query;
    query.start("xdotool", arguments);
    query.waitForFinished(5000);
    return QString::fromLatin1(query.readAllStandardOutput().trimmed());
}

// A window's frame on the screen, as the window manager placed it.
inline QRect windowFrame(const QString& window) {
    QMap<QString, int> values;
    for (const QString& line :
         xdotoolOutput({"getwindowgeometry", "--shell", window}).split('\n')) {
        const QStringList pair = line.trimmed().split('=');
        if (pair.size() == 2)
            values[pair[0]] = pair[1].toInt();
    }
    return QRect(values.value("X"), values.value("Y"), values.value("WIDTH"),
                 values.value("HEIGHT"));
}

// The window in front when it belongs to the process `pid`.
inline std::optional<QString> windowInFrontOf(qint64 pid) {
    if (xdotoolOutput({"getactivewindow", "getwindowpid"}).toLongLong() != pid)
        return std::nullopt;
    return xdotoolOutput({"getactivewindow"});
}

// Reads one integer from the program's history with the text bound to ?1; nullopt while the
// file is busy or the row is missing.
inline std::optional<long long> historyNumber(const std::filesystem::path& database,
                                              const char* sql, const QString& text = {}) {
    sqlite3* db = nullptr;
    std::optional<long long> number;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
            const QByteArray utf8 = text.toUtf8();
            if (sqlite3_bind_parameter_count(statement) > 0)
                sqlite3_bind_text(statement, 1, utf8.constData(), int(utf8.size()),
                                  SQLITE_TRANSIENT);
            if (sqlite3_step(statement) == SQLITE_ROW)
                number = sqlite3_column_int64(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return number;
}

inline long long itemsWithText(const std::filesystem::path& database, const QString& text) {
    return historyNumber(database, "SELECT count(*) FROM items WHERE text = ?1", text).value_or(-1);
}

} // namespace tandle::test
