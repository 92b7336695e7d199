/*
 * Reads a history folder into plain rows and tags with its own SQL, and turns such a model into
 * text that can be compared. Reading runs one query per table and hashes the image files from disk
 * on the way. Comparison rests on the one-line form of a row: a shown list is checked line against
 * line, while the digest and the differences use the sorted lines of rows and tags together. A
 * stored field that is missing from that line would go unnoticed by these checks.
 */
#include "tests/support/HistoryModel.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>

namespace tandle::test {

namespace {

// A present value is quoted and an absent one is a bare dash, so an empty string and a missing
// value stay distinct in a line.
std::string shown(const std::optional<std::string>& value) {
    return value ? "\"" + *value + "\"" : "-";
}

// Seventeen significant digits tell any two different doubles apart, so dates that differ only in
// the last bit still give different lines.
std::string dateText(Date date) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", date.secondsSince1970);
    return buffer;
}

std::optional<std::string> columnText(sqlite3_stmt* statement, int column) {
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    // The length comes from SQLite and not from a terminator, so text with a zero byte inside is
    // kept whole.
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

std::optional<Uuid> columnUuid(sqlite3_stmt* statement, int column) {
    const auto text = columnText(statement, column);
    return text ? Uuid::parse(*text) : std::nullopt;
}

std::optional<ContentDigest> fileDigest(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ContentDigest::of(bytes);
}

// The rows and tags of an open history file; false with `error` set when a statement fails.
bool readTables(sqlite3* db, const std::filesystem::path& images, HistoryModel& model,
                std::string* error) {
    // The message is that of the connection's latest call. Finalizing a statement whose last step
    // failed reports the same failure again, so the text still fits after the finalize.
    const auto fail = [&](const char* what) {
        if (error)
            *error = std::string(what) + ": " + sqlite3_errmsg(db);
        return false;
    };
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT id, kind, text, ocr_text, image_filename, file_path, "
                           "file_name, file_size, created_at, source_bundle_id, source_app_name, "
                           "original_path, is_favorite, image_pixel_size, folder_id FROM items;",
                           -1, &statement, nullptr) != SQLITE_OK)
        return fail("items cannot be read");
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
        ModelRow row;
        // An id that is missing or does not parse becomes the default Uuid, and an unknown kind
        // becomes text, so an odd row still shows up in the model instead of ending the read.
        row.id = columnUuid(statement, 0).value_or(Uuid{});
        row.kind =
            itemKindFromRawValue(columnText(statement, 1).value_or("")).value_or(ItemKind::text);
        if (sqlite3_column_type(statement, 2) != SQLITE_NULL) {
            // Hashed straight from the statement's buffer, without a copy. SQLite gives a null
            // pointer for a value of zero length, which counts here as empty text with a digest of
            // its own; only NULL leaves the field unset.
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, 2));
            const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, 2));
            row.text = ContentDigest::of(std::string_view(bytes ? bytes : "", size));
        }
        row.ocrText = columnText(statement, 3);
        row.imageFilename = columnText(statement, 4);
        if (row.imageFilename)
            row.image = fileDigest(images / *row.imageFilename);
        row.filePath = columnText(statement, 5);
        row.fileName = columnText(statement, 6);
        // SQLite reads NULL as 0, so the type is checked first to keep an unknown size apart from
        // a size of 0.
        if (sqlite3_column_type(statement, 7) != SQLITE_NULL)
            row.fileSize = sqlite3_column_int64(statement, 7);
        row.createdAt = Date{sqlite3_column_double(statement, 8)};
        row.sourceBundleID = columnText(statement, 9);
        row.sourceAppName = columnText(statement, 10);
        row.originalPath = columnText(statement, 11);
        row.isFavorite = sqlite3_column_int(statement, 12) != 0;
        row.imagePixelSize = columnText(statement, 13);
        row.folderID = columnUuid(statement, 14);
        // The first row under an id stays: emplace leaves the map as it is when the key is already
        // there.
        model.rows.emplace(row.id, std::move(row));
    }
    sqlite3_finalize(statement);
    // Only SQLITE_DONE means that the last row was reached. Any other result also ends the loop,
    // and without this check the rows read so far would pass for the whole table.
    if (result != SQLITE_DONE)
        return fail("items cannot be read whole");
    if (sqlite3_prepare_v2(db, "SELECT id, name, created_at FROM folders;", -1, &statement,
                           nullptr) != SQLITE_OK)
        return fail("tags cannot be read");
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
        CustomTag tag{columnUuid(statement, 0).value_or(Uuid{}),
                      columnText(statement, 1).value_or(""),
                      Date{sqlite3_column_double(statement, 2)}};
        model.tags.emplace(tag.id, std::move(tag));
    }
    sqlite3_finalize(statement);
    if (result != SQLITE_DONE)
        return fail("tags cannot be read whole");
    return true;
}

} // namespace

ContentDigest ContentDigest::of(std::string_view bytes) {
    // FNV-1a, 64 bits.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        // The cast keeps a byte above 127 from being sign-extended: as a negative char, 0xFF would
        // flip all 64 bits instead of the low eight.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return {bytes.size(), hash};
}

std::string ContentDigest::toString() const {
    // The longest result is 20 digits, a colon, 16 hex digits and the terminator, 38 characters in
    // all.
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%llu:%016llx", static_cast<unsigned long long>(size),
                  static_cast<unsigned long long>(hash));
    return buffer;
}

// The id stands right after the word "row", so sorted lines put the rows in the order of their
// ids' text. The labels show which field a value sits in, so a value that moved from one field to
// another changes the line.
std::string ModelRow::line() const {
    std::string line = "row " + id.toString() + " " + std::string(rawValue(kind));
    line += " text=" + (text ? text->toString() : "-");
    line += " ocr=" + shown(ocrText);
    line += " image=" + shown(imageFilename);
    if (imageFilename)
        line += " bytes=" + (image ? image->toString() : "missing");
    line += " path=" + shown(filePath) + " name=" + shown(fileName);
    line += " size=" + (fileSize ? std::to_string(*fileSize) : "-");
    line += " at=" + dateText(createdAt);
    line += " source=" + shown(sourceBundleID) + "/" + shown(sourceAppName);
    line += " original=" + shown(originalPath);
    line += std::string(" favourite=") + (isFavorite ? "yes" : "no");
    line += " pixels=" + shown(imagePixelSize);
    line += " tag=" + (folderID ? folderID->toString() : "-");
    return line;
}

std::optional<HistoryModel> HistoryModel::read(const std::filesystem::path& folder,
                                               std::string* error) {
    const auto file = folder / "history.sqlite3";
    if (!std::filesystem::exists(file)) {
        if (error)
            *error = "no history file";
        return std::nullopt;
    }
    sqlite3* db = nullptr;
    // Read-write: a log a killed run left beside the file is taken in as any opening takes it.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        if (error)
            *error = std::string("cannot open: ") + sqlite3_errmsg(db);
        // A failed open usually still hands out a connection, which holds the error text. It is
        // closed only after that text has been copied.
        sqlite3_close_v2(db);
        return std::nullopt;
    }
    // Waits up to ten seconds for a lock that another connection holds, instead of failing at
    // once.
    sqlite3_busy_timeout(db, 10'000);
    HistoryModel model;
    const bool read = readTables(db, folder / "images", model, error);
    sqlite3_close_v2(db);
    if (!read)
        return std::nullopt;
    return model;
}

// The pointers lead into the rows map, so they hold only while this model lives and the rows they
// point at are not erased.
std::vector<const ModelRow*> HistoryModel::newestFirst() const {
    std::vector<const ModelRow*> ordered;
    for (const auto& [id, row] : rows)
        ordered.push_back(&row);
    std::sort(ordered.begin(), ordered.end(), [](const ModelRow* a, const ModelRow* b) {
        if (a->createdAt != b->createdAt)
            return a->createdAt > b->createdAt;
        return a->id.toString() > b->id.toString();
    });
    return ordered;
}

// Stops at the first position that differs. A list shorter than the history is accepted: three
// listed items are checked against the three newest rows and the rest is not looked at. A longer
// one is reported once the rows run out.
std::string HistoryModel::listedDifferences(const std::vector<ClipboardItem>& listed) const {
    const auto ordered = newestFirst();
    for (std::size_t i = 0; i < listed.size(); ++i) {
        if (i == ordered.size())
            return "the list shows " + std::to_string(listed.size()) + " rows of " +
                   std::to_string(ordered.size()) + "\n";
        const ClipboardItem& item = listed[i];
        const ModelRow& expected = *ordered[i];
        // The listed item is rebuilt as a row so that both sides go through line() and are judged
        // by the same text.
        ModelRow row;
        row.id = item.id;
        row.kind = item.kind;
        // A text cut to its beginning is as far as the list shows it.
        row.text =
            item.isTextTruncated || !item.text ? expected.text : ContentDigest::of(*item.text);
        row.ocrText = item.ocrText;
        row.imageFilename = item.imageFilename;
        row.image = expected.image; // a list holds no bytes
        row.filePath = item.filePath;
        row.fileName = item.fileName;
        row.fileSize = item.fileSize;
        row.createdAt = item.createdAt;
        row.sourceBundleID = item.sourceBundleID;
        row.sourceAppName = item.sourceAppName;
        row.originalPath = item.originalPath;
        row.isFavorite = item.isFavorite;
        row.imagePixelSize = item.imagePixelSize;
        row.folderID = item.folderID;
        if (row.line() != expected.line())
            return "listed #" + std::to_string(i) + ": " + row.line() + "\n  expected " +
                   expected.line() + "\n";
    }
    return {};
}

// The counts overlap: a favourite image with a tag adds one to all, favourites, tagged and images,
// and nothing to unprotected.
HistoryCounts HistoryModel::counts() const {
    HistoryCounts counts;
    for (const auto& [id, row] : rows) {
        ++counts.all;
        counts.favourites += row.isFavorite ? 1 : 0;
        counts.tagged += row.folderID ? 1 : 0;
        counts.images += row.kind == ItemKind::image ? 1 : 0;
        counts.unprotected += row.isProtected() ? 0 : 1;
    }
    return counts;
}

std::string HistoryCounts::toString() const {
    return std::to_string(all) + " rows, " + std::to_string(favourites) + " favourites, " +
           std::to_string(tagged) + " tagged, " + std::to_string(images) + " images, " +
           std::to_string(unprotected) + " unprotected";
}

std::vector<std::string> HistoryModel::lines() const {
    std::vector<std::string> all;
    for (const auto& [id, row] : rows)
        all.push_back(row.line());
    for (const auto& [id, tag] : tags)
        all.push_back("tag " + id.toString() + " \"" + tag.name +
                      "\" at=" + dateText(tag.createdAt));
    // The rows and tags come out of their maps in key order, which need not be the order of the
    // text. The set differences taken from these lines need them sorted as strings.
    std::sort(all.begin(), all.end());
    return all;
}

// Equal models give equal digests, since the lines are sorted before they are joined. The size
// part of the digest is dropped and only the hash is returned.
std::uint64_t HistoryModel::digest() const {
    std::string joined;
    for (const auto& line : lines())
        joined += line + "\n";
    return ContentDigest::of(joined).hash;
}

// Works on whole lines, so a row changed in one field appears twice, once on each side, while a
// row that one side lacks appears once.
std::string HistoryModel::differencesFrom(const HistoryModel& other, std::string_view ours,
                                          std::string_view theirs) const {
    const auto mine = lines();
    const auto others = other.lines();
    std::vector<std::string> onlyMine;
    std::vector<std::string> onlyOthers;
    std::set_difference(mine.begin(), mine.end(), others.begin(), others.end(),
                        std::back_inserter(onlyMine));
    std::set_difference(others.begin(), others.end(), mine.begin(), mine.end(),
                        std::back_inserter(onlyOthers));
    std::string text;
    // Applies to each side by itself: with 42 lines only on one side, 30 are printed, followed by
    // "… and 12 more".
    constexpr std::size_t shownAtMost = 30;
    const auto list = [&](const std::vector<std::string>& lines, std::string_view side) {
        for (std::size_t i = 0; i < lines.size() && i < shownAtMost; ++i)
            text += std::string(side) + " only: " + lines[i] + "\n";
        if (lines.size() > shownAtMost)
            text += "… and " + std::to_string(lines.size() - shownAtMost) + " more\n";
    };
    list(onlyMine, ours);
    list(onlyOthers, theirs);
    return text;
}

} // namespace tandle::test
