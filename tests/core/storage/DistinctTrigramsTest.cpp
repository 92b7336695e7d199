// The search index takes each trigram of a value once: a text that repeats its trigrams costs the
// index's term table one look-up each, not one per occurrence; the rows and terms the index holds,
// and what a query finds, stay those of the built-in tokenizer.
#include "core/storage/DistinctTrigrams.h"
#include "core/storage/SearchIndex.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>

namespace tandle::test {
namespace {

class Connection {
public:
    explicit Connection(const std::filesystem::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
    }
    ~Connection() { sqlite3_close(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* db() const { return db_; }
    void exec(const std::string& sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << sql << ": " << (error ? error : "");
        sqlite3_free(error);
    }
    // The first column of every row of `sql`, as text.
    std::multiset<std::string> column(const std::string& sql) {
        std::multiset<std::string> values;
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
        while (sqlite3_step(statement) == SQLITE_ROW)
            values.insert(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return values;
    }
    // How many tokens the index has been handed for its column, from its totals record (a
    // varint of the rows, then one of the tokens per column).
    std::int64_t tokensTaken(const std::string& table) {
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_,
                                     ("SELECT block FROM " + table + "_data WHERE id = 1;").c_str(),
                                     -1, &statement, nullptr),
                  SQLITE_OK);
        std::int64_t values[2] = {-1, -1};
        if (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* bytes =
                static_cast<const unsigned char*>(sqlite3_column_blob(statement, 0));
            const int size = sqlite3_column_bytes(statement, 0);
            int at = 0;
            for (auto& value : values) {
                value = 0;
                for (int i = 0; at < size && i < 9; ++i) {
                    const unsigned char byte = bytes[at++];
                    if (i == 8) {
                        value = (value << 8) | byte;
                        break;
                    }
                    value = (value << 7) | (byte & 0x7f);
                    if ((byte & 0x80) == 0)
                        break;
                }
            }
        }
        sqlite3_finalize(statement);
        return values[1];
    }

private:
    sqlite3* db_ = nullptr;
};

// As the history's tables of pieces and of rows are made.
const char* const table = "CREATE VIRTUAL TABLE t USING fts5(v, tokenize = 'trigram case_sensitive "
                          "1', detail = none, columnsize = 0);";

const std::pair<std::string, std::string> values[] = {
    {"1", "abcabcabcabcabcabcabcabcabcabc"},
    {"2", "worker 17 finished; worker 18 finished; worker 19 finished"},
    {"3", "ab"},
    {"4", "Grüße, Grüße aus 東京 und 東京"},
    {"5", "x"},
    {"6", "xyz"},
    {"7", "tab\tand DEL\x7f, ASCII abcabc"},
};

TEST(DistinctTrigramsTest, AValueHandsEachOfItsTrigramsToTheIndexOnce) {
    TempDir folder;
    Connection wrapped(folder / "wrapped.sqlite3");
    ASSERT_TRUE(searchIndex::registerDistinctTrigrams(wrapped.db()));
    // Twice on one connection wraps it once.
    ASSERT_TRUE(searchIndex::registerDistinctTrigrams(wrapped.db()));
    wrapped.exec(table);
    wrapped.exec("INSERT INTO t (rowid, v) VALUES (1, '" + values[0].second + "');");
    // abc, bca and cab: three of the 28 trigrams are distinct.
    EXPECT_EQ(wrapped.tokensTaken("t"), 3);
}

TEST(DistinctTrigramsTest, TheIndexHoldsAndFindsWhatTheBuiltInTokenizerGivesIt) {
    TempDir folder;
    Connection wrapped(folder / "wrapped.sqlite3");
    Connection builtin(folder / "builtin.sqlite3");
    ASSERT_TRUE(searchIndex::registerDistinctTrigrams(wrapped.db()));
    for (auto* connection : {&wrapped, &builtin}) {
        connection->exec(table);
        connection->exec("CREATE VIRTUAL TABLE terms USING fts5vocab(t, instance);");
        for (const auto& [rowid, value] : values)
            connection->exec("INSERT INTO t (rowid, v) VALUES (" + rowid + ", '" + value + "');");
    }
    const std::string listing = "SELECT term || '@' || doc FROM terms;";
    EXPECT_EQ(wrapped.column(listing), builtin.column(listing));
    EXPECT_FALSE(wrapped.column(listing).empty());
    // Queries are asked as the search asks them: each of their trigrams, all of them wanted.
    const auto rowsFor = [](Connection& connection, const std::string& query) {
        return connection.column("SELECT rowid FROM t WHERE t MATCH '" +
                                 searchIndex::matchExpression(query) + "';");
    };
    for (const std::string query : {"bcab", "finished; worker 18", "xyz", "\tand", "DEL\x7f,",
                                    "Grüße aus", "東京 und 東", "18 fin", "worker 20", "bcb"})
        EXPECT_EQ(rowsFor(wrapped, query), rowsFor(builtin, query)) << query;
    EXPECT_EQ(rowsFor(wrapped, "18 fin"), std::multiset<std::string>{"2"});
    EXPECT_EQ(rowsFor(wrapped, "東京 und 東"), std::multiset<std::string>{"4"});
    // A row deleted is taken out whole (the table keeps its values, and deletes by them).
    for (auto* connection : {&wrapped, &builtin})
        connection->exec("DELETE FROM t WHERE rowid IN (1, 4);");
    EXPECT_EQ(wrapped.column(listing), builtin.column(listing));
    EXPECT_EQ(wrapped.column("SELECT rowid FROM t WHERE t MATCH 'abc';"),
              std::multiset<std::string>{"7"});
}

} // namespace
} // namespace tandle::test
