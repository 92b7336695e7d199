#include "tests/core/store/HistoryStoreFixture.h"

#include <utility>

namespace tandle::test {

void HistoryStoreFixture::openStore(std::int64_t cap) {
    store = std::make_unique<HistoryStore>(dir.path(), cap, executor, clock);
    store->load();
    store->onInsert = [this] { ++inserts; };
}

SQLiteHistoryDatabase& HistoryStoreFixture::file() {
    if (!file_) {
        file_ = std::make_unique<SQLiteHistoryDatabase>(dir / "history.sqlite3");
        EXPECT_FALSE(file_->open().has_value());
    }
    return *file_;
}

void HistoryStoreFixture::seed(const std::vector<ClipboardItem>& records) {
    for (const auto& record : records)
        file().insert(record);
}

void HistoryStoreFixture::seedTag(const CustomTag& tag) {
    file().insertFolder(tag);
}

std::vector<ClipboardItem> HistoryStoreFixture::seedTexts(int count, const std::string& prefix) {
    std::vector<ClipboardItem> records;
    for (int i = 0; i < count; ++i)
        records.push_back(textRecord(prefix + std::to_string(i), start + i));
    seed(records);
    return records;
}

std::optional<ClipboardItem> HistoryStoreFixture::storedRow(const Uuid& id) {
    return file().fetch(id);
}

std::int64_t HistoryStoreFixture::storedCount() {
    return file().count(std::nullopt, std::nullopt, std::nullopt, ItemCategory::all);
}

ClipboardItem HistoryStoreFixture::textRecord(std::string text, double createdAt) {
    ClipboardItem record;
    record.id = Uuid::generate();
    record.kind = ItemKind::text;
    record.text = std::move(text);
    record.createdAt = Date{createdAt};
    return record;
}

std::vector<std::string> textsOf(const std::vector<ClipboardItem>& records) {
    std::vector<std::string> texts;
    for (const auto& record : records)
        texts.push_back(record.text.value_or("<none>"));
    return texts;
}

} // namespace tandle::test
