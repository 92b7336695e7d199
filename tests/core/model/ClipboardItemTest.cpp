/*
 * Checks the behaviour of a clipboard item itself, apart from its JSON form. A table decides which
 * items count as video files and which icon follows from that. Two further tests cover equality
 * and the link between an item's tag and its folder id. The items come from fileItem, which uses a
 * fixed id so that two of them differ only where a test changes them.
 */
#include "core/model/ClipboardItem.h"

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

using namespace tandle;

namespace {

ClipboardItem fileItem(std::optional<std::string> name, std::optional<std::string> path) {
    ClipboardItem item;
    item.id = *Uuid::parse("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    item.kind = ItemKind::file;
    item.fileName = std::move(name);
    item.filePath = std::move(path);
    return item;
}

} // namespace

struct VideoCase {
    const char* name;
    ItemKind kind;
    std::optional<std::string> fileName;
    std::optional<std::string> filePath;
    bool isVideo;

    friend void PrintTo(const VideoCase& c, std::ostream* os) { *os << c.name; }
};

class ClipboardItemVideo : public testing::TestWithParam<VideoCase> {};

TEST_P(ClipboardItemVideo, RecognisesVideoByNameThenPath) {
    const auto& c = GetParam();
    auto item = fileItem(c.fileName, c.filePath);
    // fileItem sets the kind to file, so the row's kind has to be put in afterwards.
    item.kind = c.kind;
    EXPECT_EQ(item.isVideoFile(), c.isVideo);
    // The icon follows the video check alone, so even the image and text rows expect doc.fill.
    EXPECT_EQ(item.fileSystemIconName(), c.isVideo ? "video.fill" : "doc.fill");
}

// The extension is what follows the last dot of the last path component, in either case of
// letters: archive.mp4.zip counts as zip, and /media/v.mp4/readme has none. The path is consulted
// only without a name, so notes.txt hides /tmp/movie.mp4. Kinds other than file are not video,
// whatever the extension.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClipboardItemVideo,
    testing::Values(
        VideoCase{"UpperCaseMov", ItemKind::file, "Clip.MOV", std::nullopt, true},
        VideoCase{"NameWinsOverPath", ItemKind::file, "notes.txt", "/tmp/movie.mp4", false},
        VideoCase{"PathWhenNoName", ItemKind::file, std::nullopt, "/home/u/Видео/отпуск.mkv", true},
        VideoCase{"NeitherNameNorPath", ItemKind::file, std::nullopt, std::nullopt, false},
        VideoCase{"ImageNeverVideo", ItemKind::image, "shot.mp4", "/tmp/shot.mp4", false},
        VideoCase{"TextNeverVideo", ItemKind::text, "a.webm", std::nullopt, false},
        VideoCase{"LastDotCounts", ItemKind::file, "archive.mp4.zip", std::nullopt, false},
        VideoCase{"DotInFolderOnly", ItemKind::file, std::nullopt, "/media/v.mp4/readme", false},
        VideoCase{"TrailingSlashIgnored", ItemKind::file, std::nullopt, "/tmp/bundle.m4v/", true},
        VideoCase{"NoExtension", ItemKind::file, "mp4", std::nullopt, false},
        VideoCase{"ShortTs", ItemKind::file, "stream.ts", std::nullopt, true},
        VideoCase{"ThreeGp", ItemKind::file, "phone.3GP", std::nullopt, true},
        VideoCase{"NotAVideoExtension", ItemKind::file, "song.mp3", std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClipboardItem, EqualityComparesEveryField) {
    auto base = fileItem("a.txt", "/tmp/a.txt");
    base.createdAt = Date::fromSecondsSince1970(1'700'000'000.25);
    // Each change touches one field. Setting fileSize to 0 must differ from leaving it unset. The
    // date moves by one microsecond, which a double near 1.7 billion can still show, as its steps
    // there are about 0.24 microseconds.
    const std::function<void(ClipboardItem&)> changes[] = {
        [](ClipboardItem& i) { i.isFavorite = true; },
        [](ClipboardItem& i) { i.folderID = Uuid::generate(); },
        [](ClipboardItem& i) { i.isTextTruncated = true; },
        [](ClipboardItem& i) { i.createdAt = i.createdAt.addingSeconds(1e-6); },
        [](ClipboardItem& i) { i.fileName.reset(); },
        [](ClipboardItem& i) { i.text = ""; },
        [](ClipboardItem& i) { i.kind = ItemKind::image; },
        [](ClipboardItem& i) { i.fileSize = 0; },
    };
    EXPECT_EQ(base, ClipboardItem(base));
    for (std::size_t n = 0; n < std::size(changes); ++n) {
        // A fresh copy each time keeps an earlier change from hiding a comparison that misses the
        // current field.
        auto other = base;
        changes[n](other);
        EXPECT_NE(base, other) << "change " << n;
    }
}

TEST(ClipboardItem, TagIdIsTheFolderId) {
    auto item = fileItem("a", std::nullopt);
    const auto tag = Uuid::generate();
    item.setTagID(tag);
    EXPECT_EQ(item.folderID, tag);
    // Clearing folderID must clear the tag too, which shows that the tag has no storage of its
    // own.
    item.folderID.reset();
    EXPECT_FALSE(item.tagID());
}
