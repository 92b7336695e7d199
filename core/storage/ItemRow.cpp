/*
 * Carries clipboard records between memory and the rows of the database, and shortens their texts
 * to what a page shows. Binding writes a record's fields to a statement by position, and decoding
 * reads a row back by the same order of columns. The text gets special care because it may be
 * huge: both the page copies and a page read keep only its head and note whether it was cut.
 */
#include "core/storage/ItemRow.h"

#include "core/support/Unicode.h"

namespace tandle::itemRow {

namespace {

// Column positions of the item column list.
enum Column {
    // The order must match the column list of the query. These positions count from 0 and those in
    // bind from 1, so folderIDColumn is 14 here and bound at 15.
    idColumn,
    kindColumn,
    textColumn,
    ocrTextColumn,
    imageFilenameColumn,
    filePathColumn,
    fileNameColumn,
    fileSizeColumn,
    createdAtColumn,
    sourceBundleIDColumn,
    sourceAppNameColumn,
    originalPathColumn,
    isFavoriteColumn,
    imagePixelSizeColumn,
    folderIDColumn,
    // Page columns only: what the text column holds (typeof) and the row's rowid.
    textTypeColumn,
    rowidColumn,
};

} // namespace

ClipboardItem pageCopy(ClipboardItem item) {
    // The size is in bytes, and no text has more characters than bytes, so 500 bytes or fewer need
    // no count. A text of 300 two-byte characters has 600 bytes and goes on to firstCharacters,
    // whose isCut decides.
    if (!item.text || item.isTextTruncated || item.text->size() <= pageCharacters)
        return item;
    const std::string& text = *item.text;
    // Read as a page reads a stored text, so the window holds what the next page would.
    auto head = firstCharacters(pageCharacters, static_cast<std::int64_t>(text.size()),
                                [&text](std::size_t n) { return text.substr(0, n); });
    item.text = std::move(head->text);
    item.isTextTruncated = head->isCut;
    return item;
}

ClipboardItem pageCopy(ClipboardItem item, std::string_view text) {
    // The record may carry the flag of an earlier, cut text, which says nothing of the new one.
    item.isTextTruncated = false;
    if (text.size() <= pageCharacters) {
        item.text = std::string(text);
        return item;
    }
    auto head = firstCharacters(pageCharacters, static_cast<std::int64_t>(text.size()),
                                [text](std::size_t n) { return std::string(text.substr(0, n)); });
    item.text = std::move(head->text);
    item.isTextTruncated = head->isCut;
    return item;
}

// An absent value is bound as NULL explicitly, since SQLite keeps a statement's earlier bindings
// across a reset. isTextTruncated is not stored, so a page copy bound here would pass its cut text
// off as the whole.
void bind(Statement& statement, const ClipboardItem& item) {
    statement.bindText(1, item.id.toString());
    statement.bindText(2, rawValue(item.kind));
    // The whole text, which may be very large, is not copied: the record outlives the step.
    if (item.text)
        statement.bindTextInPlace(3, *item.text);
    else
        statement.bindNull(3);
    statement.bindOptionalText(4, item.ocrText);
    statement.bindOptionalText(5, item.imageFilename);
    statement.bindOptionalText(6, item.filePath);
    statement.bindOptionalText(7, item.fileName);
    if (item.fileSize)
        statement.bindInt64(8, *item.fileSize);
    else
        statement.bindNull(8);
    statement.bindDouble(9, item.createdAt.secondsSince1970);
    statement.bindOptionalText(10, item.sourceBundleID);
    statement.bindOptionalText(11, item.sourceAppName);
    statement.bindOptionalText(12, item.originalPath);
    statement.bindInt(13, item.isFavorite ? 1 : 0);
    statement.bindOptionalText(14, item.imagePixelSize);
    if (item.folderID)
        statement.bindText(15, item.folderID->toString());
    else
        statement.bindNull(15);
}

std::optional<ClipboardItem> decode(const Statement& row, TextHeadReader* heads) {
    const auto idText = row.text(idColumn);
    const auto id = idText ? Uuid::parse(*idText) : std::nullopt;
    if (!id)
        return std::nullopt;
    const auto kindText = row.text(kindColumn);
    const auto kind = kindText ? itemKindFromRawValue(*kindText) : std::nullopt;
    if (!kind)
        return std::nullopt;

    ClipboardItem item;
    item.id = *id;
    item.kind = *kind;
    if (!heads) {
        item.text = row.text(textColumn);
    } else if (row.text(textTypeColumn) != "null") {
        // When no head comes back, the text stays unset and the row is still returned.
        if (auto head = heads->read(row.int64Value(rowidColumn), pageCharacters)) {
            item.text = std::move(head->text);
            item.isTextTruncated = head->isCut;
        }
    }
    item.ocrText = row.text(ocrTextColumn);
    item.imageFilename = row.text(imageFilenameColumn);
    item.filePath = row.text(filePathColumn);
    item.fileName = row.text(fileNameColumn);
    // NULL leaves the size unset, which keeps an unknown size apart from a size of 0.
    if (!row.isNull(fileSizeColumn))
        item.fileSize = row.int64Value(fileSizeColumn);
    item.createdAt = Date::fromSecondsSince1970(row.doubleValue(createdAtColumn));
    item.sourceBundleID = row.text(sourceBundleIDColumn);
    item.sourceAppName = row.text(sourceAppNameColumn);
    item.originalPath = row.text(originalPathColumn);
    item.isFavorite = row.intValue(isFavoriteColumn) != 0;
    item.imagePixelSize = row.text(imagePixelSizeColumn);
    // Unlike the row's own id, a folder id that does not parse only leaves the item without a
    // folder.
    if (const auto folder = row.text(folderIDColumn))
        item.folderID = Uuid::parse(*folder);
    return item;
}

} // namespace tandle::itemRow
