// Files whose drive is away: the missing-file sweep removes an item only when the file system
// that held its file is there.
#include "tests/core/store/HistoryStoreFixture.h"

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <sys/stat.h>

#include <fstream>

namespace tandle::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

class MissingFiles : public HistoryStoreFixture {
protected:
    // A table in fstab form that lists `mountPoint` (its spaces written as fstab writes them).
    MountTable tableListing(const std::filesystem::path& mountPoint) {
        std::string escaped;
        for (char c : mountPoint.string())
            escaped += c == ' ' ? std::string("\\040") : std::string(1, c);
        std::ofstream(dir / "fstab") << "# <file system> <mount point> <type> <options>\n"
                                     << "UUID=1b2c / ext4 errors=remount-ro 0 1\n"
                                     << "LABEL=backup " << escaped << " ext4 noauto,user 0 2\n";
        return MountTable(dir / "fstab", {});
    }

    std::filesystem::path makeFile(const std::filesystem::path& path) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "contents";
        return path;
    }

    // Runs SQL on the history file through a connection of its own, once the store's writer has
    // written what it has queued.
    void onTheFile(const std::string& sql) {
        settle();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "history.sqlite3").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close_v2(db);
    }
};

TEST_F(MissingFiles, FileOnAnUnmountedDriveWhoseMountPointStaysIsKept) {
    openStore();
    const auto mountPoint = dir / "Backup Drive";
    store->setMountTable(tableListing(mountPoint));
    const auto onDrive = makeFile(mountPoint / "отчёт 2024.pdf");
    const auto onDisk = makeFile(dir / "plain" / "notes.txt");
    store->addFile(onDrive, "org.gnome.Nautilus", "Files");
    store->addFile(onDisk, "org.gnome.Nautilus", "Files");
    // Unmounted: the mount point stays as an empty folder of the disk beneath.
    std::filesystem::remove(onDrive);
    std::filesystem::remove(onDisk);

    const auto removed = store->pruneMissingFiles();

    ASSERT_THAT(removed, SizeIs(1u));
    EXPECT_EQ(removed.front().fileName, "notes.txt");
    ASSERT_THAT(store->items.get(), SizeIs(1u));
    EXPECT_EQ(store->items.get().front().filePath, onDrive.string());
    EXPECT_EQ(storedCount(), 1);
    // Remounted, the file is there again and the item with it.
    makeFile(onDrive);
    EXPECT_THAT(store->pruneMissingFiles(), IsEmpty());
}

TEST_F(MissingFiles, FileRecordedOnAnotherDeviceThanItsFolderIsNowIsKept) {
    openStore();
    const auto path = makeFile(dir / "media" / "photo.jpg");
    const auto other = makeFile(dir / "media" / "other.jpg");
    store->addFile(path, std::nullopt, std::nullopt);
    store->addFile(other, std::nullopt, std::nullopt);
    // As if the file was recorded on a drive that another file system now stands in for.
    onTheFile("UPDATE file_devices SET device = device + 1 WHERE item_id = '" +
              store->items.get()[1].id.toString() + "';");
    std::filesystem::remove(path);
    std::filesystem::remove(other);

    const auto removed = store->pruneMissingFiles();

    ASSERT_THAT(removed, SizeIs(1u));
    EXPECT_EQ(removed.front().fileName, "other.jpg");
    ASSERT_THAT(store->items.get(), SizeIs(1u));
    EXPECT_EQ(store->items.get().front().fileName, "photo.jpg");
}

TEST_F(MissingFiles, DeviceIsStoredForEachFileOfACopyAndOlderHistoriesGainTheTable) {
    // A history from before devices were kept: its rows stay.
    seedTexts(3);
    onTheFile("DROP TABLE IF EXISTS file_devices;");
    openStore();
    EXPECT_EQ(storedCount(), 3);
    std::vector<std::filesystem::path> paths{makeFile(dir / "a" / "one.txt"),
                                             makeFile(dir / "a" / "two.txt")};
    store->addFiles(paths, std::nullopt, std::nullopt);
    store.reset();
    SQLiteHistoryDatabase file(dir / "history.sqlite3");
    ASSERT_FALSE(file.open().has_value());
    struct stat attributes {};
    ASSERT_EQ(::stat(paths[0].c_str(), &attributes), 0);
    for (const auto& row : file.fetchFiles())
        EXPECT_EQ(file.fileDevice(row.id), static_cast<std::int64_t>(attributes.st_dev));
    EXPECT_THAT(file.fetchFiles(), SizeIs(2u));
}

TEST(MountTableText, MountPointsAreReadWithTheirEscapesUndone) {
    EXPECT_THAT(MountTable::fstabMountPoints("# comment /not/this\n"
                                             "/dev/sdb1\t/media/USB\\040Stick  vfat  user 0 0\n"
                                             "  \n"
                                             "tmpfs /tmp/ tmpfs defaults 0 0\n"
                                             "proc proc proc defaults 0 0\n"),
                ElementsAre("/media/USB Stick", "/tmp"));
    EXPECT_THAT(MountTable::mountinfoMountPoints(
                    "36 35 98:0 /mnt1 /mnt/par\\134t rw,noatime master:1 - ext3 /dev/root rw\n"
                    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"),
                ElementsAre("/mnt/par\\t", "/"));
}

} // namespace
} // namespace tandle::test
