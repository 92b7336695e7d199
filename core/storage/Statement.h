#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tandle {

// One statement parameter: text, double, 64-bit integer, or NULL.
using Binding = std::variant<std::string, double, std::int64_t, std::nullptr_t>;

inline Binding textOrNull(const std::optional<std::string>& text) {
    return text ? Binding(*text) : Binding(nullptr);
}

// Whether SQLite has reported a damaged file, and whom to tell the first time it does.
struct DamageFlag {
    bool seen = false;
    std::function<void()> onFirst;
    void set() {
        if (seen)
            return;
        seen = true;
        if (onFirst)
            onFirst();
    }
};

// A cached prepared statement lent for the length of one operation; reset and its bindings
// cleared when this goes, ready for the next one.
class Statement {
public:
    Statement() = default;
    // `damageSeen`, when given, is set by a step that finds the file damaged.
    explicit Statement(sqlite3_stmt* stmt, DamageFlag* damageSeen = nullptr)
        : stmt_(stmt), damageSeen_(damageSeen) {}
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    explicit operator bool() const { return stmt_ != nullptr; }
    // For code that drives it through SQLite's own calls; it stays the cache's.
    sqlite3_stmt* handle() const { return stmt_; }

    // Positions count from 1. Texts are bound with their byte length, so a NUL stays in.
    void bind(int position, const Binding& value);
    void bindAll(const std::vector<Binding>& values);
    void bindText(int position, std::string_view text);
    // Binds without a copy: the text must stay as it is until the statement is rewound.
    void bindTextInPlace(int position, std::string_view text);
    // The same for a text whose end SQLite may take as NUL-terminated: a function of it (the
    // text-prefix index's substr) then reads it in place, where it would copy all of it to end
    // it with a NUL.
    void bindTextInPlace(int position, const std::string& text);
    void bindOptionalText(int position, const std::optional<std::string>& text);
    void bindInt(int position, int value);
    void bindInt64(int position, std::int64_t value);
    void bindDouble(int position, double value);
    void bindNull(int position);
    // Binds a pointer that only SQL functions asking for `type` can read; it must outlive the
    // run (it is not copied).
    void bindPointer(int position, void* pointer, const char* type);

    int step();
    // Ready for the next run: reset, bindings cleared.
    void rewind();

    bool isNull(int column) const;
    // The whole value in bytes (NULs included); nothing for NULL.
    std::optional<std::string> text(int column) const;
    double doubleValue(int column) const;
    int intValue(int column) const;
    std::int64_t int64Value(int column) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
    DamageFlag* damageSeen_ = nullptr;
};

// Prepared statements kept by their SQL text and reused, for the life of one connection: those of
// another are finalized when a statement is asked for a new one.
class StatementCache {
public:
    StatementCache() = default;
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // An empty statement when there is no connection or SQLite refuses the text.
    Statement prepare(sqlite3* db, const std::string& sql);
    void finalizeAll();
    // Whether SQLite reported a damaged file (SQLITE_CORRUPT, SQLITE_NOTADB) to any statement
    // lent since the last forgetDamage().
    bool damageSeen() const { return damage_.seen; }
    void forgetDamage() { damage_.seen = false; }
    // Called, with the statement's step, the first time damage is seen after forgetDamage().
    void onDamage(std::function<void()> handler) { damage_.onFirst = std::move(handler); }
    // For failures met outside the lent statements.
    void noteDamage() { damage_.set(); }

private:
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
    sqlite3* db_ = nullptr; // the connection they were prepared on
    DamageFlag damage_;
};

} // namespace tandle
