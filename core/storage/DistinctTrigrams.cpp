#include "core/storage/DistinctTrigrams.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tandle::searchIndex {

namespace {

// The trigrams seen in one value: open addressing over the trigram's bytes, 16 bytes a slot. A
// slot belongs to the value being read when it carries its number, so starting the next value
// clears nothing.
class TrigramSet {
public:
    // Three code points of four bytes; a longer trigram (only of invalid UTF-8) is never kept.
    static constexpr std::size_t maxBytes = 12;

    // Whether the trigram of `bytes` bytes (at most maxBytes) is new to the current value.
    bool insert(const unsigned char* trigram, std::size_t bytes) {
        Slot key;
        for (std::size_t i = 0; i < bytes; ++i) {
            const std::uint64_t byte = trigram[i];
            if (i < 8)
                key.low |= byte << (8 * i);
            else
                key.high |= static_cast<std::uint32_t>(byte << (8 * (i - 8)));
        }
        key.tag = value_ << 4 | static_cast<std::uint32_t>(bytes);
        return insert(key);
    }
    bool insertThree(const unsigned char* trigram) {
        Slot key;
        key.low = std::uint64_t(trigram[0]) | std::uint64_t(trigram[1]) << 8 |
                  std::uint64_t(trigram[2]) << 16;
        key.tag = value_ << 4 | 3u;
        return insert(key);
    }

    void nextValue() {
        count_ = 0;
        // A value of many distinct trigrams leaves no large table held for the thread's life.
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
        std::uint32_t tag = 0; // the value's number, then the trigram's length in 4 bits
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

    // Every byte of the key reaches the low bits the mask keeps (a multiplication alone leaves
    // them to the first bytes, which many trigrams of a script share).
    static std::size_t hash(const Slot& key) {
        std::uint64_t h =
            key.low * 0x9E3779B97F4A7C15ull ^ (std::uint64_t(key.high) << 8 | (key.tag & 15u));
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 32;
        return static_cast<std::size_t>(h);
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

// Collects the runs of first occurrences. A gap of a few repeated trigrams is kept in its run:
// a join costs three trigrams of its own.
class Runs {
public:
    explicit Runs(std::string_view text) : text_(text) { out_.reserve(text.size() / 2); }

    // The trigram from `start` to `end` is `fresh` (first seen) or a repeat.
    void next(std::size_t start, std::size_t end, bool fresh) {
        if (!fresh) {
            if (open_)
                ++gap_;
            return;
        }
        if (open_ && gap_ > maxGap) {
            close();
            out_ += '\x01';
        }
        if (!open_) {
            open_ = true;
            runStart_ = start;
        }
        runEnd_ = end;
        gap_ = 0;
    }

    std::string finish() {
        if (open_)
            close();
        return std::move(out_);
    }

private:
    static constexpr std::size_t maxGap = 3;

    void close() {
        out_.append(text_.substr(runStart_, runEnd_ - runStart_));
        open_ = false;
    }

    std::string_view text_;
    std::string out_;
    bool open_ = false;
    std::size_t runStart_ = 0;
    std::size_t runEnd_ = 0;
    std::size_t gap_ = 0;
};

// Where the code point that begins at `at` ends, as SQLite's tokenizer reads UTF-8: a byte from
// 0xC0 up takes every continuation byte after it, any other byte stands alone.
std::size_t codePointEnd(const unsigned char* bytes, std::size_t size, std::size_t at) {
    if (bytes[at++] >= 0xC0)
        while (at < size && (bytes[at] & 0xC0) == 0x80)
            ++at;
    return at;
}

} // namespace

std::string distinctTrigrams(std::string_view indexed) {
    thread_local TrigramSet seen;
    seen.nextValue();
    const auto* bytes = reinterpret_cast<const unsigned char*>(indexed.data());
    const std::size_t size = indexed.size();
    Runs runs(indexed);
    if (std::all_of(bytes, bytes + size, [](unsigned char byte) { return byte < 0x80; })) {
        for (std::size_t at = 0; at + 3 <= size; ++at)
            runs.next(at, at + 3, seen.insertThree(bytes + at));
    } else if (size > 0) {
        // The starts of the trigram's three code points, moved along one code point at a time.
        std::size_t first = 0;
        std::size_t second = codePointEnd(bytes, size, first);
        std::size_t third = second < size ? codePointEnd(bytes, size, second) : size;
        while (third < size) {
            const std::size_t end = codePointEnd(bytes, size, third);
            const std::size_t length = end - first;
            runs.next(first, end,
                      length > TrigramSet::maxBytes || seen.insert(bytes + first, length));
            first = second;
            second = third;
            third = end;
        }
    }
    std::string out = runs.finish();
    // A value of fewer than three code points has no trigram: handed as it is.
    return out.empty() ? std::string(indexed) : out;
}

} // namespace tandle::searchIndex
