/*
 * Checks what opening the history store does with a history.json left beside its SQLite database.
 * Each test seeds the database, puts the legacy file in place and only then calls openStore,
 * because the import happens during that call. The outcome is read from the stored rows, the
 * published list and the file names left in the folder. A file that was decoded and stored ends as
 * history.json.migrated, an undecodable one as history.json.bak, and one that could not be read or
 * stored keeps its name for the next start.
 */
#include "tests/core/store/HistoryStoreFixture.h"

#include "core/model/ClipboardItemJson.h"

#include <sqlite3.h>

#include <fstream>
#include <sstream>

namespace tandle::test {
namespace {

// A history of three texts; each test puts a legacy file beside it and starts the store.
class LegacyImport : public HistoryStoreFixture {
protected:
    // The seeded records are kept so that tests can compare them with the stored rows after the
    // import, or reuse one of their ids.
    void SetUp() override { existing = seedTexts(3, "existing "); }

    // Binary mode lets NUL and invalid UTF-8 bytes reach the file unchanged. The stream is a
    // temporary, closed at the end of the statement, so the file is complete before openStore
    // reads it.
    void writeLegacy(const std::string& text) {
        std::ofstream(dir / "history.json", std::ios::binary) << text;
    }
    void writeLegacy(const std::vector<ClipboardItem>& records) {
        nlohmann::json array = nlohmann::json::array();
        for (const auto& record : records)
            array.push_back(encodeJson(record));
        writeLegacy(array.dump());
    }
    // A path that cannot be opened gives an empty string, just as an empty file does, so tests
    // check existence separately.
    static std::string contents(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Compares whole records with their rows, so a changed row fails as well as a lost one.
    void expectExistingHistoryKept() {
        for (const auto& record : existing)
            EXPECT_EQ(storedRow(record.id), record) << *record.text;
    }

    std::vector<ClipboardItem> existing;
};

TEST_F(LegacyImport, DecodableFileIsImportedAndSetAsideAsMigrated) {
    std::vector<ClipboardItem> legacy;
    for (int i = 0; i < 10; ++i)
        legacy.push_back(textRecord("legacy " + std::to_string(i), start + 10 + i));
    legacy[4].text = "مرحبا 🚀";
    legacy[5].isFavorite = true;
    // The copy keeps the id of existing[0], so importing it has to overwrite that row instead of
    // adding one.
    ClipboardItem replacing = existing[0];
    replacing.text = "replaced by the legacy file";
    legacy.push_back(replacing);
    writeLegacy(legacy);
    // Read before the import, since history.json is gone afterwards and its bytes are compared
    // with the file set aside.
    const std::string legacyText = contents(dir / "history.json");
    // A leftover of the same name must neither stop the import nor survive it.
    std::ofstream(dir / "history.json.migrated") << "an earlier import";

    openStore();

    // Three seeded and eleven legacy records make 13 rows, not 14, because the last legacy record
    // shares its id with a seeded one.
    EXPECT_EQ(storedCount(), 13);
    for (const auto& record : legacy)
        EXPECT_EQ(storedRow(record.id), record);
    EXPECT_EQ(store->items.get().size(), 13u);
    // The list starts with the newest: of the ten numbered texts, the last has the latest time,
    // start + 19.
    EXPECT_EQ(store->items.get().front().text, "legacy 9");
    EXPECT_FALSE(std::filesystem::exists(dir / "history.json"));
    EXPECT_EQ(contents(dir / "history.json.migrated"), legacyText);

    // Never read again: a record deleted since stays deleted.
    store->deleteItem(legacy[9]);
    // The first store is closed before another opens on the same files, as at a restart. If the
    // migrated file were read again, the deleted record would come back.
    store.reset();
    openStore();
    EXPECT_EQ(storedRow(legacy[9].id), std::nullopt);
}

TEST_F(LegacyImport, LegacyPinnedKeyAndHugeTextsAreImportedWhole) {
    const std::string huge(4 * 1024 * 1024, 'z');
    auto id = Uuid::generate();
    // Written by hand to have the older isPinned key, which must arrive as isFavorite, and a bare
    // number as the creation date.
    writeLegacy(R"([{"id":")" + id.toString() + R"(","kind":"text","text":")" + huge +
                R"(","createdAt":1000,"isPinned":true}])");

    openStore();

    auto row = storedRow(id);
    ASSERT_TRUE(row.has_value());
    // The row is compared, not the listed item, because the list holds only the beginning of a
    // long text.
    EXPECT_EQ(row->text, huge);
    EXPECT_TRUE(row->isFavorite);
    EXPECT_EQ(row->createdAt, Date::fromReferenceDate(1000));
    EXPECT_TRUE(std::filesystem::exists(dir / "history.json.migrated"));
}

// An empty array decodes to no records and counts as a finished import; a file of zero bytes is
// not JSON and goes to .bak instead.
TEST_F(LegacyImport, EmptyListIsMigrated) {
    writeLegacy("[]");
    openStore();
    EXPECT_TRUE(std::filesystem::exists(dir / "history.json.migrated"));
    EXPECT_EQ(storedCount(), 3);
}

// The name becomes part of the test's name, so it has to be unique within its suite and fit for an
// identifier. The text is file content in one suite and an image name in the other.
struct BadFile {
    const char* name;
    std::string text;
};

// LegacyImport is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class UndecodableLegacy : public LegacyImport, public ::testing::WithParamInterface<BadFile> {};

TEST_P(UndecodableLegacy, IsSetAsideAsBakAndImportsNothing) {
    writeLegacy(GetParam().text);
    std::ofstream(dir / "history.json.bak") << "an earlier failure";

    openStore();

    EXPECT_FALSE(std::filesystem::exists(dir / "history.json"));
    EXPECT_EQ(contents(dir / "history.json.bak"), GetParam().text);
    EXPECT_FALSE(std::filesystem::exists(dir / "history.json.migrated"));
    EXPECT_EQ(storedCount(), 3);
    expectExistingHistoryKept();
    EXPECT_EQ(store->items.get().size(), 3u);
}

// Raw material for the cases below: its first 30 characters give a truncated file, and followed by
// a bad record it shows that one failure keeps the good record out too.
const std::string validRecord =
    R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","kind":"text","text":"ok","createdAt":1})";

// The NUL case passes its length, 5, because a string built from the bare literal would end after
// the bracket. The deep nesting is balanced JSON, but its elements are arrays, not records.
INSTANTIATE_TEST_SUITE_P(
    Cases, UndecodableLegacy,
    ::testing::Values(
        BadFile{"notJson", "this is not JSON"}, BadFile{"emptyFile", ""},
        BadFile{"truncated", "[" + validRecord.substr(0, 30)},
        BadFile{"partlyValid", "[" + validRecord + R"(,{"id":"nope","kind":"text"}])"},
        BadFile{"unknownKind",
                R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","kind":"video","createdAt":1}])"},
        BadFile{"objectNotArray", "{" + validRecord.substr(1)},
        BadFile{"invalidUtf8", "[\"\xff\xfe\"]"}, BadFile{"nulBytes", std::string("[\0\0\0]", 5)},
        BadFile{"deepNesting", std::string(100'000, '[') + std::string(100'000, ']')}),
    [](const auto& info) { return std::string(info.param.name); });

// Failing to read says nothing about the content, so the entry must not be set aside as
// undecodable.
TEST_F(LegacyImport, UnreadableFileStaysForTheNextStart) {
    // A folder by that name exists but cannot be read as a file.
    std::filesystem::create_directories(dir / "history.json" / "inside");

    openStore();

    EXPECT_TRUE(std::filesystem::is_directory(dir / "history.json"));
    EXPECT_FALSE(std::filesystem::exists(dir / "history.json.bak"));
    EXPECT_FALSE(std::filesystem::exists(dir / "history.json.migrated"));
    expectExistingHistoryKept();
    EXPECT_EQ(store->items.get().size(), 3u);
}

TEST_F(LegacyImport, FileTheDatabaseCouldNotStoreStaysAndIsImportedAtTheNextStart) {
    const auto legacy = textRecord("waiting", start + 50);
    writeLegacy(std::vector<ClipboardItem>{legacy});
    // Another connection holds the write lock, so the batch insert fails and rolls back.
    sqlite3* blocker = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "history.sqlite3").c_str(), &blocker), SQLITE_OK);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would take none until its first write.
    ASSERT_EQ(sqlite3_exec(blocker, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);

    openStore();

    EXPECT_TRUE(std::filesystem::exists(dir / "history.json"));
    EXPECT_FALSE(std::filesystem::exists(dir / "history.json.migrated"));
    // The lock must be released before the second start, or that import would fail the same way.
    sqlite3_exec(blocker, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(blocker);
    EXPECT_EQ(storedRow(legacy.id), std::nullopt);
    expectExistingHistoryKept();

    store.reset();
    openStore();
    EXPECT_EQ(storedRow(legacy.id), legacy);
    EXPECT_FALSE(std::filesystem::exists(dir / "history.json"));
    EXPECT_TRUE(std::filesystem::exists(dir / "history.json.migrated"));
    EXPECT_EQ(store->items.get().front().id, legacy.id);
}

class ImageNames : public LegacyImport, public ::testing::WithParamInterface<BadFile> {};

// The name is joined to the images folder and later removed: only a plain name may stay.
TEST_P(ImageNames, NameThatCouldLeaveTheImagesFolderIsDropped) {
    // Lies where a parent step out of an images folder directly under dir would lead.
    std::ofstream(dir / "victim.txt") << "must survive";
    ClipboardItem image;
    image.id = Uuid::generate();
    image.kind = ItemKind::image;
    image.imageFilename = GetParam().text;
    image.createdAt = Date{start + 50};
    writeLegacy(std::vector<ClipboardItem>{image});

    openStore();
    auto row = storedRow(image.id);
    ASSERT_TRUE(row.has_value());
    // Only the name is dropped; the record itself is still imported.
    EXPECT_EQ(row->imageFilename, std::nullopt);
    EXPECT_EQ(store->imageURL(*row), std::nullopt);

    // Both ways of removing records are tried, since each may delete image files by name.
    store->deleteItem(store->items.get().front());
    store->clearAll();
    EXPECT_TRUE(std::filesystem::exists(dir / "victim.txt"));
}

// Joined to a folder path, an absolute name replaces the folder, while an empty name or a dot
// means the folder itself.
INSTANTIATE_TEST_SUITE_P(Cases, ImageNames,
                         ::testing::Values(BadFile{"parent", "../victim.txt"},
                                           BadFile{"absolute", (std::string("/tmp/victim"))},
                                           BadFile{"nested", "sub/../../victim.txt"},
                                           BadFile{"dotDot", ".."}, BadFile{"dot", "."},
                                           BadFile{"empty", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The legacy record repeats a stored image, so its name must pass the check unchanged. Adding the
// same bytes then ends with that record at the front, under its old id.
TEST_F(LegacyImport, PlainImageNameIsKeptAndMatchesItsFile) {
    const auto png = pngBytes(300, 4);
    const auto stored = seedImage(png, start - 1, false);
    ClipboardItem image = storedRow(stored.id).value();
    writeLegacy(std::vector<ClipboardItem>{image});

    openStore();
    EXPECT_EQ(storedRow(image.id)->imageFilename, image.imageFilename);
    ASSERT_TRUE(store->addImage(png, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    EXPECT_EQ(store->items.get().front().id, image.id);
}

} // namespace
} // namespace tandle::test
