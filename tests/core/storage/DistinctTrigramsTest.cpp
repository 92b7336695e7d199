// A value handed to the index without its repeated trigrams: SQLite's own tokenizer finds in it
// every trigram of the value (and, beyond them, only trigrams holding U+0001), from fewer tokens
// when the value repeats itself.
#include "core/storage/DistinctTrigrams.h"
#include "core/storage/SearchIndex.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>
#include <string>

namespace tandle::test {
namespace {

// A plain connection with a table as the history's index tables are made.
class TrigramTable {
public:
    TrigramTable() {
        EXPECT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        exec("CREATE VIRTUAL TABLE t USING fts5(v, tokenize = 'trigram case_sensitive 1', "
             "detail = none, columnsize = 0);"
             "CREATE VIRTUAL TABLE terms USING fts5vocab(t, instance);");
    }
    ~TrigramTable() { sqlite3_close(db_); }
    TrigramTable(const TrigramTable&) = delete;
    TrigramTable& operator=(const TrigramTable&) = delete;

    // The terms SQLite's tokenizer finds in `value`.
    std::set<std::string> termsOf(const std::string& value) {
        exec("DELETE FROM t;");
        sqlite3_stmt* insert = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, "INSERT INTO t (rowid, v) VALUES (1, ?);", -1, &insert,
                                     nullptr),
                  SQLITE_OK);
        sqlite3_bind_text(insert, 1, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_finalize(insert);
        std::set<std::string> terms;
        sqlite3_stmt* select = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, "SELECT term FROM terms;", -1, &select, nullptr),
                  SQLITE_OK);
        while (sqlite3_step(select) == SQLITE_ROW)
            terms.emplace(static_cast<const char*>(sqlite3_column_blob(select, 0)),
                          static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
        sqlite3_finalize(select);
        return terms;
    }

private:
    void exec(const char* sql) {
        EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }

    sqlite3* db_ = nullptr;
};

TEST(DistinctTrigramsTest, HoldsEveryTrigramOfTheValueAndOnlyJoinsBeyondThem) {
    struct Case {
        std::string value;
        bool shorter; // a repeat runs long enough to be left out
    };
    std::string log;
    for (int i = 0; i < 200; ++i)
        log += "12:00:" + std::to_string(10 + i % 50) + " worker " + std::to_string(i % 7) +
               " finished\n";
    const Case cases[] = {
        {"x", false},
        {"ab", false},
        {"hello world", false},
        {"hello hello", false},
        {"abcabcabcabcabcabc", true},
        {"ßßß straße straße", true},
        {"日本語日本語日本語", true},
        {"🎉🎉🎉🎉🎉🎉 🎉🎉🎉🎉🎉🎉", true},
        {"Grüße, Grüße aus 東京 und 東京", false},
        {log, true},
        // Bytes that are not UTF-8, read as SQLite's tokenizer reads them.
        {"\x80\x80\x80 \xC3 \xC3 \xFF\xBF\xBF\xBF\xBF\xBF\xBF\xBF \x80\x80\x80 \xC3 \xC3", true},
    };
    TrigramTable table;
    for (const auto& c : cases) {
        const std::string indexed = searchIndex::indexedText(c.value);
        const std::string handed = searchIndex::distinctTrigrams(indexed);
        if (c.shorter)
            EXPECT_LT(handed.size(), indexed.size()) << c.value;
        else
            EXPECT_EQ(handed, indexed) << c.value;
        const auto expected = table.termsOf(indexed);
        const auto found = table.termsOf(handed);
        for (const auto& term : expected)
            EXPECT_TRUE(found.count(term)) << c.value << ": " << term;
        for (const auto& term : found)
            EXPECT_TRUE(expected.count(term) || term.find('\x01') != std::string::npos)
                << c.value << ": " << term;
    }
    // A log of a few lines repeated hands a small part of its bytes.
    EXPECT_LT(searchIndex::distinctTrigrams(searchIndex::indexedText(log)).size(), log.size() / 4);
}

} // namespace
} // namespace tandle::test
