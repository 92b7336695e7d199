#pragma once

#include <QApplication>
#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <sqlite3.h>

#include <filesystem>
#include <functional>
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

// Shows the test's own window as the application in front before the program is summoned, and
// asks the window manager to activate it until it has: a manager still starting up ignores the
// request.
inline bool showInFront(QWidget& window, const QPoint& at, int patience) {
    window.setWindowTitle(QStringLiteral("Previous App"));
    window.resize(400, 200);
    window.move(at);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    // In front once the window manager names it active too, as every other client sees it.
    const QString id = QString::number(window.winId());
    return QTest::qWaitFor(
        [&window, &id] {
            if (QApplication::activeWindow() != &window)
                xdotool({"windowactivate", id});
            return QApplication::activeWindow() == &window &&
                   xdotoolOutput({"getactivewindow"}) == id;
        },
        patience);
}

// Presses the summon shortcut while `window` has the keyboard and waits for a window of the
// process `pid` to come in front. The program takes its shortcut during start-up with no
// outward sign: a first press that comes before it is repeated once.
inline std::optional<QString> summonFrom(QWidget& window, qint64 pid, int patience) {
    std::optional<QString> front;
    for (int press = 0; press < 2 && !front; ++press) {
        if (QApplication::activeWindow() != &window || !xdotool({"key", "ctrl+b"}))
            return std::nullopt;
        if (!QTest::qWaitFor([&] { return (front = windowInFrontOf(pid)).has_value(); },
                             patience / 2))
            front.reset();
    }
    return front;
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
