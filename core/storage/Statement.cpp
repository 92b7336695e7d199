/*
 * Keeps prepared statements by their SQL text and lends them out for one use at a time. A
 * Statement is bound, stepped and read, and its destructor rewinds it for the next borrower; the
 * StatementCache owns the SQLite statement and finalizes it. Both report a damaged file to the
 * cache's one flag, from preparing as well as from stepping. A Statement must therefore be gone
 * before its cache is destroyed or finalizeAll runs.
 */
#include "core/storage/Statement.h"

#include <sqlite3.h>

#include <cstring>
#include <limits>

namespace tandle {

Statement::~Statement() {
    if (stmt_)
        rewind();
}

Statement::Statement(Statement&& other) noexcept
    : stmt_(other.stmt_), damageSeen_(other.damageSeen_) {
    // Otherwise the moved-from object's destructor would rewind the statement under its new
    // holder.
    other.stmt_ = nullptr;
}

void Statement::bind(int position, const Binding& value) {
    // An alternative without a branch of its own is bound as NULL, so a new type in Binding needs
    // one here.
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>)
                bindText(position, v);
            else if constexpr (std::is_same_v<T, double>)
                bindDouble(position, v);
            else if constexpr (std::is_same_v<T, std::int64_t>)
                bindInt64(position, v);
            else
                bindNull(position);
        },
        value);
}

void Statement::bindAll(const std::vector<Binding>& values) {
    // SQLite counts parameters from 1: values[0] goes to position 1.
    for (std::size_t i = 0; i < values.size(); ++i)
        bind(static_cast<int>(i) + 1, values[i]);
}

void Statement::bindText(int position, std::string_view text) {
    // SQLite takes a copy, so the text may go away after the call. A view with a null data pointer
    // binds NULL, not an empty text.
    sqlite3_bind_text64(stmt_, position, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void Statement::bindTextInPlace(int position, std::string_view text) {
    // No copy is made: the bytes must stay alive and unchanged until the statement is rewound or
    // the position bound again.
    sqlite3_bind_text64(stmt_, position, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

void Statement::bindTextInPlace(int position, const std::string& text) {
    // Told by its NUL, which SQLite finds itself, unless the text holds a NUL of its own.
    if (text.size() < static_cast<std::size_t>(std::numeric_limits<int>::max()) &&
        std::memchr(text.data(), '\0', text.size()) == nullptr)
        sqlite3_bind_text(stmt_, position, text.c_str(), -1, SQLITE_STATIC);
    else
        bindTextInPlace(position, std::string_view(text));
}

void Statement::bindOptionalText(int position, const std::optional<std::string>& text) {
    if (text)
        bindText(position, *text);
    else
        bindNull(position);
}

void Statement::bindInt(int position, int value) {
    sqlite3_bind_int(stmt_, position, value);
}

void Statement::bindInt64(int position, std::int64_t value) {
    sqlite3_bind_int64(stmt_, position, value);
}

void Statement::bindDouble(int position, double value) {
    sqlite3_bind_double(stmt_, position, value);
}

void Statement::bindNull(int position) {
    sqlite3_bind_null(stmt_, position);
}

void Statement::bindPointer(int position, void* pointer, const char* type) {
    // No destructor is given, so the pointer stays the caller's to free, and it must outlive the
    // binding.
    sqlite3_bind_pointer(stmt_, position, pointer, type, nullptr);
}

namespace {

bool isDamage(int code) {
    // The low byte is the primary code: SQLITE_CORRUPT_VTAB is 267, and 267 & 0xff is 11,
    // SQLITE_CORRUPT.
    return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
}

} // namespace

int Statement::step() {
    const int result = sqlite3_step(stmt_);
    if (damageSeen_ && isDamage(result))
        damageSeen_->set();
    return result;
}

void Statement::rewind() {
    sqlite3_reset(stmt_);
    // A reset keeps the bindings. Cleared, they can't leak into the next use or point at text
    // bound in place that is gone by then.
    sqlite3_clear_bindings(stmt_);
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::optional<std::string> Statement::text(int column) const {
    // The type is asked first, since it is no longer defined once the value has been converted to
    // text.
    if (isNull(column))
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    // A blob of no bytes comes back as a null pointer though it isn't NULL.
    if (!bytes)
        return std::string();
    return std::string(bytes, static_cast<std::size_t>(size));
}

double Statement::doubleValue(int column) const {
    return sqlite3_column_double(stmt_, column);
}

int Statement::intValue(int column) const {
    // Keeps only the low 32 bits of a larger integer; int64Value reads it whole.
    return sqlite3_column_int(stmt_, column);
}

std::int64_t Statement::int64Value(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

StatementCache::~StatementCache() {
    finalizeAll();
}

Statement StatementCache::prepare(sqlite3* db, const std::string& sql) {
    if (!db)
        return {};
    // Those of a connection since closed would step on the file it had open.
    if (db != db_) {
        // Connections are told apart by address alone, and a new one may get the address of a
        // closed one. Call finalizeAll before closing, as SearchReader does.
        finalizeAll();
        db_ = db;
    }
    // The same SQL gives the same underlying statement, so two Statements for it must not be in
    // use at once.
    if (auto found = statements_.find(sql); found != statements_.end())
        return Statement(found->second, &damage_);
    sqlite3_stmt* stmt = nullptr;
    const int result = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    // SQL that is empty or only a comment succeeds without a statement; the caller gets an empty
    // Statement then too.
    if (result != SQLITE_OK || !stmt) {
        // A schema that cannot be read is damage too.
        if (isDamage(result))
            damage_.set();
        sqlite3_finalize(stmt);
        return {};
    }
    statements_.emplace(sql, stmt);
    return Statement(stmt, &damage_);
}

void StatementCache::finalizeAll() {
    for (auto& [sql, stmt] : statements_)
        sqlite3_finalize(stmt);
    // Dropped with their entries, so that prepare can't lend a finalized statement; the next call
    // compiles it anew.
    statements_.clear();
}

} // namespace tandle
