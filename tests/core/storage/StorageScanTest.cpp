/*
 * Builds small folder trees on disk, runs scanStorageFolder over them and compares the
 * StorageBreakdown it returns. A test first makes the files it needs in the fixture's folder
 * through writeFile, then scans once, so the result rests on what was written before the call. The
 * sizes are picked to tell files apart: one counted by mistake, or put in the wrong sum, changes a
 * total. The three numbers passed after the path are not measured; they come back as the entry,
 * text and tag counts.
 */
#include "core/storage/StorageScan.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

using namespace tandle;
using namespace tandle::test;
namespace fs = std::filesystem;

namespace {

// Makes the parent folders too, so a test can name a deep path at once. The stream is a temporary,
// closed at the end of the statement, so the bytes are in the file before the scan.
void writeFile(const fs::path& path, std::size_t bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
}

class StorageScanTest : public ::testing::Test {
protected:
    TempDir dir;
    // A subfolder of the temporary one, so that tests can keep files beside it. It is built from
    // dir, which must stay declared above it.
    fs::path history = dir / "tandle";
    void SetUp() override { fs::create_directories(history); }
};

TEST_F(StorageScanTest, MissingFolderMeasuresNothingAndKeepsTheCounts) {
    const StorageBreakdown result = scanStorageFolder(dir / "absent", 12, 7, 3);
    // The whole breakdown is compared: fields not named here keep their defaults, so a stray size
    // or image count fails too.
    EXPECT_EQ(result, (StorageBreakdown{.entryCount = 12, .textCount = 7, .tagCount = 3}));
}

TEST_F(StorageScanTest, ImagesAreCountedAnywhereBelowTheImagesFolder) {
    writeFile(history / "images" / "A.png", 100);
    writeFile(history / "images" / "nested" / "deeper" / "B.png", 20);
    writeFile(history / "images" / "nested" / "C.png", 3);
    fs::create_directories(history / "images" / "empty");

    const StorageBreakdown result = scanStorageFolder(history, 0, 0, 0);
    EXPECT_EQ(result.imageCount, 3);
    EXPECT_EQ(result.imageBytes, 123);
    EXPECT_EQ(result.databaseBytes, 0);
    EXPECT_EQ(result.metadataBytes, 0);
}

TEST_F(StorageScanTest, DatabaseAndMetadataFilesDirectlyInTheFolder) {
    struct Row {
        const char* name;
        std::size_t bytes;
        bool database;
    };
    const Row rows[] = {
        {"history.sqlite3", 4096, true},
        {"history.sqlite3-wal", 1000, true},
        {"history.sqlite3-shm", 300, true},
        {"history.json.bak", 50, true},
        {"history.json.migrated", 5, true},
        {"tandle.lock", 1, true},
        {"History.sqlite3", 7, false}, // the prefix differs in case
        {"Tandle.log", 11, false},
        {"history", 13, false}, // no dot after the prefix
        {"notes.json", 17, false},
        {"記録.txt", 19, false},
        {"😀.bin", 23, false},
    };
    // Each row adds its size to one of two expected sums: 5,452 bytes from the first six rows, 90
    // from the last six. A file taken for the wrong kind would move both.
    std::int64_t database = 0;
    std::int64_t metadata = 0;
    for (const Row& row : rows) {
        writeFile(history / fs::u8path(row.name), row.bytes);
        (row.database ? database : metadata) += std::int64_t(row.bytes);
    }
    const StorageBreakdown result = scanStorageFolder(history, 0, 0, 0);
    EXPECT_EQ(result.databaseBytes, database);
    EXPECT_EQ(result.metadataBytes, metadata);
    EXPECT_EQ(result.imageCount, 0);
}

TEST_F(StorageScanTest, FilesSetAsideBesideTheHistoryCountNowhere) {
    writeFile(history / "history.sqlite3", 4096);
    writeFile(history / "history.sqlite3-wal", 100);
    // These names begin like the database's own files, yet stay out of both sums; one let in would
    // add 14,000 bytes to the 4,196 expected.
    for (const char* name :
         {"history.sqlite3.replacement-20261217-054909", "history.sqlite3.unusable-20261217-054909",
          "history.sqlite3.unusable-20261217-054909-2",
          "history.sqlite3.unusable-20261217-0549-wal"})
        writeFile(history / name, 14'000);
    const StorageBreakdown result = scanStorageFolder(history, 0, 0, 0);
    EXPECT_EQ(result.databaseBytes, 4096 + 100);
    EXPECT_EQ(result.metadataBytes, 0);
}

TEST_F(StorageScanTest, HiddenFilesSubfoldersAndSymlinksCountNowhere) {
    writeFile(history / "history.sqlite3", 10);
    writeFile(history / "images" / "A.png", 5);
    // Hidden: a file at the top, a file among the images, a hidden folder of images.
    writeFile(history / ".DS_Store", 1000);
    writeFile(history / "images" / ".partial.png", 1000);
    writeFile(history / "images" / ".cache" / "D.png", 1000);
    // A subfolder at the top (the link-preview cache) is not measured.
    writeFile(history / "LinkPreviews" / "page.json", 1000);
    // Links: to a file outside, to a folder outside full of images, and dangling ones.
    writeFile(dir / "outside" / "big.bin", 5000);
    writeFile(dir / "outside" / "pics" / "E.png", 5000);
    // The link names cover both sums: if followed, history.link would add 5,000 bytes to the
    // database and metadata.link as many to the metadata.
    fs::create_symlink(dir / "outside" / "big.bin", history / "history.link");
    fs::create_symlink(dir / "outside" / "big.bin", history / "metadata.link");
    fs::create_symlink(dir / "outside" / "big.bin", history / "images" / "F.png");
    fs::create_directory_symlink(dir / "outside" / "pics", history / "images" / "linked");
    fs::create_symlink(dir / "nowhere", history / "tandle.dangling");
    // Neither a file nor a folder.
    ASSERT_EQ(::mkfifo((history / "tandle.fifo").c_str(), 0600), 0);

    const StorageBreakdown result = scanStorageFolder(history, 0, 0, 0);
    EXPECT_EQ(result.imageCount, 1);
    EXPECT_EQ(result.imageBytes, 5);
    EXPECT_EQ(result.databaseBytes, 10);
    EXPECT_EQ(result.metadataBytes, 0);
}

TEST_F(StorageScanTest, AFileNamedImagesIsNeitherImagesNorMetadata) {
    // The image walk fails at once; the top is still listed.
    writeFile(history / "images", 99);
    writeFile(history / "history.sqlite3", 10);
    writeFile(history / "notes.txt", 4);
    const StorageBreakdown result = scanStorageFolder(history, 1, 0, 0);
    EXPECT_EQ(result, (StorageBreakdown{.entryCount = 1, .databaseBytes = 10, .metadataBytes = 4}));
}

} // namespace
