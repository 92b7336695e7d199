#include "core/storage/DistinctTrigrams.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace tandle::searchIndex {

namespace {

// The trigrams seen in one value: open addressing over the token's bytes, 16 bytes a slot. A slot
// belongs to the value being read when it carries its number, so starting the next value clears
// nothing.
class TrigramSet {
public:
    // A trigram is at most three code points of four bytes.
    static constexpr int maxBytes = 12;

    // Whether the token (1 to maxBytes bytes) is new to the current value (it is kept then).
    bool insert(const char* token, int bytes) {
        Slot key;
        for (int i = 0; i < bytes; ++i) {
            const auto byte = static_cast<std::uint64_t>(static_cast<unsigned char>(token[i]));
            if (i < 8)
                key.low |= byte << (8 * i);
            else
                key.high |= static_cast<std::uint32_t>(byte << (8 * (i - 8)));
        }
        key.tag = value_ << 4 | static_cast<std::uint32_t>(bytes);
        return insert(key);
    }
    // The same for three bytes.
    bool insertThree(const unsigned char* token) {
        Slot key;
        key.low =
            std::uint64_t(token[0]) | std::uint64_t(token[1]) << 8 | std::uint64_t(token[2]) << 16;
        key.tag = value_ << 4 | 3u;
        return insert(key);
    }

    void nextValue() {
        count_ = 0;
        // A value of many distinct trigrams (a row's 64 kB of varied text) leaves no large
        // table held for the connection's life.
        if (slots_.size() > keptSlots)
            std::vector<Slot>().swap(slots_);
        if (++value_ == 1u << 28) { // the numbers begin again
            for (auto& slot : slots_)
                slot.tag = 0;
            value_ = 1;
        }
    }

private:
    static constexpr std::size_t keptSlots = 64 * 1024; // 1 MB

    struct Slot {
        std::uint64_t low = 0;
        std::uint32_t high = 0;
        std::uint32_t tag = 0; // the value's number, then the token's length in 4 bits
    };

    bool insert(const Slot& key) {
        if ((count_ + 1) * 2 > slots_.size())
            grow();
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash(key) & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.tag >> 4 != value_) {
                slot = key;
                ++count_;
                return true;
            }
            if (slot.low == key.low && slot.high == key.high && slot.tag == key.tag)
                return false;
        }
    }

    static std::size_t hash(const Slot& key) {
        const std::uint64_t mixed =
            (key.low ^ (std::uint64_t(key.high) << 29) ^ key.tag) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(mixed >> 20);
    }

    void grow() {
        std::vector<Slot> old(slots_.empty() ? 1024 : slots_.size() * 2);
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (const auto& slot : old) {
            if (slot.tag >> 4 != value_)
                continue;
            std::size_t i = hash(slot) & mask;
            while (slots_[i].tag >> 4 == value_)
                i = (i + 1) & mask;
            slots_[i] = slot;
        }
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
    std::uint32_t value_ = 1;
};

// The built-in tokenizer, as found before it was wrapped.
struct Builtin {
    fts5_tokenizer methods{};
    void* context = nullptr;
};

struct Instance {
    Builtin* builtin = nullptr;
    Fts5Tokenizer* inner = nullptr;
    TrigramSet seen;
};

using TokenCallback = int (*)(void*, int, const char*, int, int, int);

struct Passing {
    TrigramSet* seen;
    void* context;
    TokenCallback token;
};

int create(void* context, const char** arguments, int count, Fts5Tokenizer** out) {
    auto* builtin = static_cast<Builtin*>(context);
    auto instance = std::make_unique<Instance>();
    instance->builtin = builtin;
    if (const int rc =
            builtin->methods.xCreate(builtin->context, arguments, count, &instance->inner);
        rc != SQLITE_OK)
        return rc;
    *out = reinterpret_cast<Fts5Tokenizer*>(instance.release());
    return SQLITE_OK;
}

void destroy(Fts5Tokenizer* tokenizer) {
    std::unique_ptr<Instance> instance(reinterpret_cast<Instance*>(tokenizer));
    instance->builtin->methods.xDelete(instance->inner);
}

int passOnce(void* context, int flags, const char* token, int bytes, int start, int end) {
    auto* passing = static_cast<Passing*>(context);
    if (bytes > 0 && bytes <= TrigramSet::maxBytes && !passing->seen->insert(token, bytes))
        return SQLITE_OK;
    return passing->token(passing->context, flags, token, bytes, start, end);
}

int tokenize(Fts5Tokenizer* tokenizer, void* context, int flags, const char* text, int bytes,
             TokenCallback token) {
    auto* instance = reinterpret_cast<Instance*>(tokenizer);
    const auto& methods = instance->builtin->methods;
    // Only a value taken in: a query's trigrams are all wanted, in their order.
    if (flags != FTS5_TOKENIZE_DOCUMENT)
        return methods.xTokenize(instance->inner, context, flags, text, bytes, token);
    instance->seen.nextValue();
    // A text of ASCII without a NUL (most of what is indexed) is split here as the built-in
    // tokenizer splits it: a trigram at every byte that has two more after it.
    const auto* bytesOf = reinterpret_cast<const unsigned char*>(text);
    if (std::all_of(bytesOf, bytesOf + bytes,
                    [](unsigned char byte) { return byte != 0 && byte < 0x80; })) {
        for (int at = 0; at + 3 <= bytes; ++at) {
            if (!instance->seen.insertThree(bytesOf + at))
                continue;
            if (const int rc = token(context, 0, text + at, 3, at, at + 3); rc != SQLITE_OK)
                return rc;
        }
        return SQLITE_OK;
    }
    Passing passing{&instance->seen, context, token};
    return methods.xTokenize(instance->inner, &passing, flags, text, bytes, passOnce);
}

fts5_api* fts5Of(sqlite3* db) {
    fts5_api* api = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1);", -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_pointer(statement, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
        sqlite3_step(statement);
    }
    sqlite3_finalize(statement);
    return api && api->iVersion >= 2 ? api : nullptr;
}

} // namespace

bool registerDistinctTrigrams(sqlite3* db) {
    auto* api = fts5Of(db);
    if (!api)
        return false;
    auto builtin = std::make_unique<Builtin>();
    if (api->xFindTokenizer(api, "trigram", &builtin->context, &builtin->methods) != SQLITE_OK)
        return false;
    // Wrapped already on this connection.
    if (builtin->methods.xCreate == create)
        return true;
    fts5_tokenizer methods{create, destroy, tokenize};
    // A tokenizer registered under a name takes the place of an earlier one of that name on
    // this connection; SQLite deletes the context with the connection.
    auto* context = builtin.release();
    return api->xCreateTokenizer(api, "trigram", context, &methods,
                                 [](void* p) { delete static_cast<Builtin*>(p); }) == SQLITE_OK;
}

} // namespace tandle::searchIndex
