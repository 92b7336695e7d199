#pragma once

#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"
#include "tests/support/HistoryModel.h"
#include "tests/support/ThreadedExecutor.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>

namespace tandle::test {

// The changes a user makes to the history, drawn from a seeded sequence: each is made on a store
// on this (the main) thread and kept in a HistoryModel, so that what a history file holds later
// can be checked against what the user did. The clock moves one second before each change.
class UserChanges {
public:
    enum class Kind {
        copySmall,
        copyLarge,
        copyAgain, // a text, file or image already in the history, copied again
        star,
        tagOne,
        tagMany,
        createTag,
        renameTag,
        deleteTag,
        note, // a text composed with a tag
        editSmall,
        editLarge,
        deleteOne,
        clearSource,
        clearUnprotected,
        clearAll,
        prune,
        addFile,
        addFiles,
        addFilesInBackground,
        addImage,
        addImageInBackground,
    };
    static constexpr std::size_t kindCount = 22;
    static std::string_view name(Kind kind);

    // How often each kind comes (relative weights) and how large a large text is.
    struct Mix {
        std::array<unsigned, kindCount> weights{};
        std::size_t largeBytes = 2 * HistoryStore::largeTextBytes;
        // Only changes the writer takes as exactly one change each, none taking back another
        // (deletes and clears wait until what they reach is written): the file then holds the
        // changes of a prefix of the sequence. See setWritten.
        bool oneChangeEach = false;

        static Mix everything();
        unsigned& operator[](Kind kind) { return weights[static_cast<std::size_t>(kind)]; }
    };

    struct Made {
        Kind kind = Kind::copySmall;
        std::string what;     // for messages
        std::string mismatch; // what the store did that the model did not expect; empty if none
    };

    UserChanges(std::uint64_t seed, FakeClock& clock, ThreadedExecutor& executor,
                std::filesystem::path filesFolder);
    // A mix for a run whose file must hold the changes of a prefix of the sequence: one change
    // each (see Mix::oneChangeEach), none in the background.
    static Mix oneChangeEach();

    // The store the changes go to (a new one after a restart).
    void use(HistoryStore& store) { store_ = &store; }
    Made makeOne(const Mix& mix);
    // A change of this kind (when the history allows it: a star needs a row).
    Made make(Kind kind, const Mix& mix);
    // The history as the user left it.
    const HistoryModel& model() const { return model_; }
    // After an end that could not write everything: the history is what the file holds.
    void resetModel(HistoryModel model) { model_ = std::move(model); }
    // The store's list, counts and tags against the model; empty when they agree.
    std::string checkView();
    // What the store counts now.
    HistoryCounts shownCounts();
    std::mt19937_64& random() { return random_; }
    // With oneChangeEach: how many of the changes made so far the file holds.
    void setWritten(std::size_t changes) { written_ = changes; }
    std::size_t madeCount() const { return made_; }
    // Leaves this row alone from now on: no change reaches it (a large copy whose write may come
    // after the changes made meanwhile).
    void spare(const Uuid& id) { spared_.insert(id); }
    // The changes that reached a row, for a failure's message.
    std::string trailOf(const Uuid& id) const;
    // Rows the user took out that the store still gives by their id, with their changes.
    std::string rowsStillGiven();

private:
    struct Source {
        std::optional<std::string> bundleID;
        std::optional<std::string> appName;
    };
    // How a text is made again (for a copy of it): itself, or a large text's seed and size.
    struct TextRecipe {
        std::string small;
        std::uint64_t seed = 0;
        std::size_t size = 0;
        std::string make() const;
    };

    bool possible(Kind kind, const Mix& mix) const;
    bool copiedAgainFrom(const ModelRow& row) const;
    std::size_t below(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
    const Source& anySource();
    // A row the changes may reach (settled rows only for deletes under oneChangeEach).
    std::optional<Uuid> anyRow(bool settledOnly, std::optional<ItemKind> kind = std::nullopt);
    std::optional<Uuid> anyTag();
    ClipboardItem shown(const Uuid& id, std::string& mismatch);
    std::string smallText(const std::string& what);
    TextRecipe largeRecipe(std::size_t size);
    std::filesystem::path newFile();
    ImageData imageBytes();

    // The model's side of the changes, as the store defines them.
    void copyText(const TextRecipe& recipe, const Source& source, const std::optional<Uuid>& tag,
                  Made& made);
    void bump(ModelRow& row, const Source& source, bool first,
              const std::optional<std::string>& pixels);
    void addFilesModel(const std::vector<std::filesystem::path>& paths, const Source& source,
                       Date now, Made& made);
    void addImageModel(const ImageData& bytes, const Source& source, bool background, Made& made);
    void removeRows(const std::function<bool(const ModelRow&)>& selected,
                    std::vector<Uuid>* removed = nullptr);
    // The row just added: first in the store's list, and not one the model knew.
    std::optional<Uuid> newestShown(Made& made);
    void touched(const Uuid& id);
    bool settled(const Uuid& id) const;

    HistoryStore* store_ = nullptr;
    FakeClock& clock_;
    ThreadedExecutor& executor_;
    std::filesystem::path files_;
    std::mt19937_64 random_;
    HistoryModel model_;
    std::map<Uuid, TextRecipe> texts_;
    std::map<Uuid, ImageData> images_;
    std::vector<std::filesystem::path> madeFiles_;
    std::set<Uuid> spared_;
    std::map<Uuid, std::size_t> lastChange_; // the change (1-based) that last reached a row
    std::map<Uuid, std::vector<std::string>> trails_;
    std::string current_; // what the change being made is
    std::size_t made_ = 0;
    std::size_t written_ = 0;
    std::uint64_t serial_ = 0;
};

} // namespace tandle::test
