// Any bytes as a legacy "history.json": the start-up load either imports every record (the file
// becomes "history.json.migrated") or sets the file aside untouched as "history.json.bak" with
// nothing imported. Never a crash, never part of a list.
#include "FuzzCheck.h"

#include "core/model/ClipboardItemJson.h"
#include "core/storage/SQLiteHistoryDatabase.h"
#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"
#include "core/support/ManualExecutor.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

using namespace tandle;
namespace fs = std::filesystem;

namespace {

// One scratch folder for the whole run, emptied before each input.
const fs::path& scratch() {
    static const fs::path folder = [] {
        const fs::path base =
            fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "tandle-legacy-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        // libFuzzer ends a timed run through exit(): the folder goes with it. The path is kept in
        // a plain array, which outlives every static destructor.
        static char removeAtExit[4096] = {};
        pattern.copy(removeAtExit, sizeof removeAtExit - 1);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(fs::path(removeAtExit), ignored);
        });
        return fs::path(pattern);
    }();
    return folder;
}

std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& root = scratch();
    for (const auto& entry : fs::directory_iterator(root))
        fs::remove_all(entry.path());
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::ofstream(root / "history.json", std::ios::binary) << input;

    const auto decoded = decodeClipboardItemsFromText(input);
    std::set<Uuid> ids;
    if (decoded)
        for (const auto& record : decoded.value())
            ids.insert(record.id);

    FakeClock clock;
    ManualExecutor executor(&clock);
    std::int64_t stored = 0;
    {
        HistoryStore store(root, HistoryStore::noLimit, executor, clock);
        store.load();
        stored = store.totalCount();
        for (const auto& id : ids)
            FUZZ_CHECK(store.item(id).has_value());
    }

    if (decoded) {
        FUZZ_CHECK(!fs::exists(root / "history.json"));
        FUZZ_CHECK(bytesOf(root / "history.json.migrated") == input);
        FUZZ_CHECK(stored == static_cast<std::int64_t>(ids.size()));
    } else {
        FUZZ_CHECK(!fs::exists(root / "history.json"));
        FUZZ_CHECK(bytesOf(root / "history.json.bak") == input);
        FUZZ_CHECK(stored == 0);
    }
    return 0;
}
