/*
 * Makes random changes to a history store and applies the same changes to a model, so that a test
 * can compare the two after each step. makeOne draws a kind by weight, possible turns down what
 * the present rows do not allow, and make calls the store and then updates model_. What disagrees
 * at once is collected in Made::mismatch, while checkView compares the list, the counts and the
 * tags. Choices come from one seeded generator, so adding or moving a draw changes the run a seed
 * gives. Changes are numbered by made_, and trails_ and lastChange_ note which of them touched a
 * row.
 */
#include "tests/support/UserChanges.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <set>
#include <unordered_map>

namespace tandle::test {

namespace {

// Looked up by the enum's value, so the order must be that of Kind. A name too many does not
// compile, but one too few leaves an empty name at the end.
constexpr std::array<std::string_view, UserChanges::kindCount> kindNames = {"copySmall",
                                                                            "copyLarge",
                                                                            "copyAgain",
                                                                            "star",
                                                                            "tagOne",
                                                                            "tagMany",
                                                                            "createTag",
                                                                            "renameTag",
                                                                            "deleteTag",
                                                                            "note",
                                                                            "editSmall",
                                                                            "editLarge",
                                                                            "deleteOne",
                                                                            "clearSource",
                                                                            "clearUnprotected",
                                                                            "clearAll",
                                                                            "prune",
                                                                            "addFile",
                                                                            "addFiles",
                                                                            "addFilesInBackground",
                                                                            "addImage",
                                                                            "addImageInBackground"};

// Bounds the wait for background work, so an import that hangs becomes a mismatch instead of a
// test that never ends.
constexpr auto waitAtMost = std::chrono::seconds(120);
// Handed to the store with an image and expected back in its row; the bytes from imageBytes hold
// no real picture to measure.
const std::string pixels = "4×4";

// Mixes right-to-left text, multi-byte scripts, an emoji and a tab, so that texts are more than
// plain ASCII.
const std::array<std::string_view, 8> words = {"copy",   "שלום",   "привет", "😀",
                                               "日本語", "ﷺ text", "naïve",  "tab\tend"};

// Sorted so that two lists of ids compare equal whatever order the store and the model give them
// in.
std::vector<Uuid> sortedIds(std::vector<Uuid> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

std::string_view UserChanges::name(Kind kind) {
    return kindNames[static_cast<std::size_t>(kind)];
}

// The weights are relative and add up to 130, so a draw gives copySmall 28 times in 130 and
// clearAll once, before possible turns some draws down.
UserChanges::Mix UserChanges::Mix::everything() {
    Mix mix;
    mix[Kind::copySmall] = 28;
    mix[Kind::copyLarge] = 6;
    mix[Kind::copyAgain] = 12;
    mix[Kind::star] = 12;
    mix[Kind::tagOne] = 8;
    mix[Kind::tagMany] = 4;
    mix[Kind::createTag] = 4;
    mix[Kind::renameTag] = 2;
    mix[Kind::deleteTag] = 2;
    mix[Kind::note] = 6;
    mix[Kind::editSmall] = 8;
    mix[Kind::editLarge] = 4;
    mix[Kind::deleteOne] = 10;
    mix[Kind::clearSource] = 2;
    mix[Kind::clearUnprotected] = 2;
    mix[Kind::clearAll] = 1;
    mix[Kind::prune] = 2;
    mix[Kind::addFile] = 4;
    mix[Kind::addFiles] = 3;
    mix[Kind::addFilesInBackground] = 2;
    mix[Kind::addImage] = 5;
    mix[Kind::addImageInBackground] = 3;
    return mix;
}

// Weight 0 keeps a kind from being drawn. The flag also changes what possible and make allow: bulk
// clearing waits until all earlier changes are written, and a deletion takes a settled row.
UserChanges::Mix UserChanges::oneChangeEach() {
    Mix mix = Mix::everything();
    mix.oneChangeEach = true;
    mix[Kind::copyLarge] = 0;
    mix[Kind::editLarge] = 1;
    mix[Kind::prune] = 0;
    mix[Kind::addFilesInBackground] = 0;
    mix[Kind::addImageInBackground] = 0;
    return mix;
}

// A large text is rebuilt from its seed and size, so texts_ need not hold megabytes, and the same
// recipe gives the same text and digest again. Size 0 means the text is in `small`.
std::string UserChanges::TextRecipe::make() const {
    if (size == 0)
        return small;
    std::string text = "large " + std::to_string(seed) + " · ";
    for (std::uint64_t line = 0; text.size() < size; ++line)
        text += "2026-12-16 12:00:" + std::to_string(line % 60) + " worker " +
                std::to_string(seed % 97) + " · готово ✓ in " + std::to_string(line) + " ms\n";
    return text;
}

UserChanges::UserChanges(std::uint64_t seed, FakeClock& clock, ThreadedExecutor& executor,
                         std::filesystem::path filesFolder)
    : clock_(clock), executor_(executor), files_(std::move(filesFolder)), random_(seed) {
    // Uses files_, as filesFolder has been moved from by now. newFile relies on the folder being
    // there, since opening a stream creates no folders.
    std::filesystem::create_directories(files_);
}

// One of the sources has neither id nor name, so rows without a source occur as well. The array is
// static, so the returned reference stays valid.
const UserChanges::Source& UserChanges::anySource() {
    static const std::array<Source, 5> sources = {
        Source{"org.gnome.Terminal", "Terminal"}, Source{"org.gnome.TextEditor", "Text Editor"},
        Source{"com.example.paint", "Paint"}, Source{std::nullopt, std::nullopt},
        Source{"org.example.браузер", "Браузер 😀"}};
    return sources[below(sources.size())];
}

// Uses the number and name that make has set for the current change, so it must be called while
// that change is being made. lastChange_ keeps the latest number, trails_ all of them.
void UserChanges::touched(const Uuid& id) {
    lastChange_[id] = made_;
    trails_[id].push_back(std::to_string(made_) + " " + current_);
}

// Gives the steps in order, such as "3 copySmall, 7 star", to tell in a failure message how a row
// came to its state.
std::string UserChanges::trailOf(const Uuid& id) const {
    const auto found = trails_.find(id);
    if (found == trails_.end())
        return "no change of ours";
    std::string text;
    for (const auto& step : found->second)
        text += (text.empty() ? "" : ", ") + step;
    return text;
}

// Finds rows that the model has dropped but the store still returns by id. It works because a
// row's trail stays after the row is removed.
std::string UserChanges::rowsStillGiven() {
    std::string text;
    for (const auto& [id, trail] : trails_)
        if (!model_.rows.contains(id) && store_->item(id))
            text += "still given: " + id.toString() + ": " + trailOf(id) + "\n";
    return text;
}

// A file can be copied again by its path, an image if its bytes were kept, a text if its recipe is
// known and not too large. Small texts have size 0 in their recipe and so pass the limit.
bool UserChanges::copiedAgainFrom(const ModelRow& row) const {
    // A text of tens of megabytes is copied once: made again, it would take the run's time.
    constexpr std::size_t copiedAgainAtMost = 4'000'000;
    const auto text = texts_.find(row.id);
    return row.kind == ItemKind::file || images_.contains(row.id) ||
           (text != texts_.end() && text->second.size <= copiedAgainAtMost);
}

// With written_ at 10, a row last changed by change 9 is settled and one changed by 11 is not. A
// row without a recorded change counts as settled.
bool UserChanges::settled(const Uuid& id) const {
    const auto found = lastChange_.find(id);
    return found == lastChange_.end() || found->second <= written_;
}

// Spared rows are left out. An empty result means no row fits; make takes the value without a
// check, because possible has asked the same question first.
std::optional<Uuid> UserChanges::anyRow(bool settledOnly, std::optional<ItemKind> kind) {
    std::vector<Uuid> ids;
    for (const auto& [id, row] : model_.rows)
        if (!spared_.contains(id) && (!kind || row.kind == *kind) && (!settledOnly || settled(id)))
            ids.push_back(id);
    if (ids.empty())
        return std::nullopt;
    return ids[below(ids.size())];
}

// Empty when there are no tags, which callers that set a tag pass on as "no tag".
std::optional<Uuid> UserChanges::anyTag() {
    if (model_.tags.empty())
        return std::nullopt;
    auto it = model_.tags.begin();
    std::advance(it, static_cast<std::ptrdiff_t>(below(model_.tags.size())));
    return it->first;
}

// Gives the item as the store has it now. If it is gone, the mismatch is noted and a blank item
// with the same id is returned, so the change can go on and the test reports the problem.
ClipboardItem UserChanges::shown(const Uuid& id, std::string& mismatch) {
    if (auto item = store_->item(id))
        return *item;
    mismatch += "row " + id.toString() + " is not shown; ";
    ClipboardItem missing;
    missing.id = id;
    return missing;
}

// The serial number makes the text unlike earlier ones, so it adds a new row. One text in five has
// 60 to 259 words, the others 1 to 12.
std::string UserChanges::smallText(const std::string& what) {
    std::string text = what + " " + std::to_string(++serial_);
    const std::size_t count = chance(0.2) ? 60 + below(200) : 1 + below(12);
    for (std::size_t i = 0; i < count; ++i)
        text += " " + std::string(words[below(words.size())]);
    return text;
}

UserChanges::TextRecipe UserChanges::largeRecipe(std::size_t size) {
    TextRecipe recipe;
    recipe.seed = random_() ^ ++serial_;
    // Adds up to an eighth: for 8,000,000 the size lies between 8,000,000 and 9,000,000.
    recipe.size = size + below(size / 8 + 1);
    return recipe;
}

// The serial number gives a path not used before, and the file holds 1 to 4000 bytes. The path is
// remembered so that a later batch can name the file again.
std::filesystem::path UserChanges::newFile() {
    const auto path = files_ / ("файл " + std::to_string(++serial_) + " · doc.txt");
    std::ofstream(path, std::ios::binary) << std::string(1 + below(4000), 'f');
    madeFiles_.push_back(path);
    return path;
}

// Starts with the PNG signature, then eight bytes of the serial number, lowest first, so each
// image differs from those before it and gets its own digest. The size is at least 200 bytes, so
// both parts fit.
ImageData UserChanges::imageBytes() {
    ImageData bytes(200 + below(3000));
    const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto seed = static_cast<std::uint8_t>(random_());
    const auto serial = ++serial_;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = i < sizeof signature ? signature[i]
                   : i < sizeof signature + 8
                       ? static_cast<std::uint8_t>(serial >> (8 * (i - sizeof signature)))
                       : static_cast<std::uint8_t>(i * 31 + seed);
    return bytes;
}

// Finds the id the store gave a row it has just added. It must be called before the model gets the
// row: a first row the model already knows means that the new one is missing or out of place.
std::optional<Uuid> UserChanges::newestShown(Made& made) {
    const auto& window = store_->items.get();
    if (window.empty() || model_.rows.contains(window.front().id)) {
        made.mismatch += "the new row is not listed first; ";
        return std::nullopt;
    }
    return window.front().id;
}

// Applies to the model what copying an existing row again does: it gets the present time, and so
// moves to the top.
void UserChanges::bump(ModelRow& row, const Source& source, bool first,
                       const std::optional<std::string>& pixelSize) {
    // The list's first row moves nowhere: only a new source is written, with its time kept.
    if (first) {
        const bool newSource = (source.bundleID && source.bundleID != row.sourceBundleID) ||
                               (source.appName && source.appName != row.sourceAppName);
        // Nothing is written in this case, so the row is not marked as touched and its pixel size
        // stays too.
        if (!newSource)
            return;
    } else {
        row.createdAt = clock_.now();
    }
    // A copy without an id or a name leaves the row's earlier one in place.
    if (source.bundleID)
        row.sourceBundleID = source.bundleID;
    if (source.appName)
        row.sourceAppName = source.appName;
    if (pixelSize)
        row.imagePixelSize = pixelSize;
    touched(row.id);
}

// The digest decides whether the text is new. A known text updates its row and keeps its tag;
// `tag` goes into a new row only.
void UserChanges::copyText(const TextRecipe& recipe, const Source& source,
                           const std::optional<Uuid>& tag, Made& made) {
    std::string text = recipe.make();
    // Taken before the text is moved into the store below.
    const auto digest = ContentDigest::of(text);
    ModelRow* existing = nullptr;
    for (auto& [id, row] : model_.rows)
        if (row.kind == ItemKind::text && row.text == digest)
            existing = &row;
    const auto& window = store_->items.get();
    // Read before the store is called, because the copy itself brings the row to the top.
    const bool first = existing && !window.empty() && window.front().id == existing->id;
    store_->addText(std::move(text), source.bundleID, source.appName, tag);
    if (existing) {
        bump(*existing, source, first, std::nullopt);
        return;
    }
    const auto id = newestShown(made);
    if (!id)
        return;
    ModelRow row;
    row.id = *id;
    row.kind = ItemKind::text;
    row.text = digest;
    row.createdAt = clock_.now();
    row.sourceBundleID = source.bundleID;
    row.sourceAppName = source.appName;
    row.folderID = tag;
    model_.rows.emplace(*id, std::move(row));
    // Kept so that copyAgain can make the same text later.
    texts_[*id] = recipe;
    touched(*id);
}

// Brings the model up to date after the store has taken a batch, as the ids of new rows are read
// from its list. For paths a, b, a the last a gets `now`, b a microsecond less, and the first a is
// skipped.
void UserChanges::addFilesModel(const std::vector<std::filesystem::path>& paths,
                                const Source& source, Date now, Made& made) {
    // Newest first, a path named twice at its last place, a microsecond apart.
    std::unordered_map<std::string, std::size_t> lastPlace;
    for (std::size_t i = 0; i < paths.size(); ++i)
        lastPlace[paths[i].string()] = i;
    std::size_t k = 0;
    for (std::size_t i = paths.size(); i-- > 0;) {
        const std::string path = paths[i].string();
        if (lastPlace[path] != i)
            continue;
        // k counts the paths kept, not the skipped ones, so the dates have no gaps.
        const Date date = now.addingSeconds(-1e-6 * static_cast<double>(k++));
        ModelRow* existing = nullptr;
        for (auto& [id, row] : model_.rows)
            if (row.kind == ItemKind::file && row.filePath == path)
                existing = &row;
        // Unlike in bump, the row gets its new date even if it was first in the list.
        if (existing) {
            existing->createdAt = date;
            if (source.bundleID)
                existing->sourceBundleID = source.bundleID;
            if (source.appName)
                existing->sourceAppName = source.appName;
            touched(existing->id);
            continue;
        }
        std::optional<Uuid> id;
        // A row of this path that the model does not know yet must be the one just added.
        for (const auto& record : store_->items.get())
            if (record.kind == ItemKind::file && record.filePath == path &&
                !model_.rows.contains(record.id))
                id = record.id;
        if (!id) {
            made.mismatch += "file " + path + " is not listed; ";
            continue;
        }
        ModelRow row;
        row.id = *id;
        row.kind = ItemKind::file;
        row.filePath = path;
        row.fileName = paths[i].filename().string();
        row.fileSize = static_cast<std::int64_t>(std::filesystem::file_size(paths[i]));
        row.createdAt = date;
        row.sourceBundleID = source.bundleID;
        row.sourceAppName = source.appName;
        model_.rows.emplace(*id, std::move(row));
        touched(*id);
    }
}

// Calls the store itself, in the foreground or background, and then updates the model. As with
// texts, the digest of the content decides between a new row and an old one.
void UserChanges::addImageModel(const ImageData& bytes, const Source& source, bool background,
                                Made& made) {
    const auto digest = ContentDigest::of(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    ModelRow* existing = nullptr;
    for (auto& [id, row] : model_.rows)
        if (row.kind == ItemKind::image && row.image == digest)
            existing = &row;
    const auto& window = store_->items.get();
    // Read before the store is called, since the copy may move the row to the top.
    const bool first = existing && !window.empty() && window.front().id == existing->id;
    if (background) {
        store_->addImageInBackground(bytes, source.bundleID, source.appName, std::nullopt, pixels);
        // The import needs main tasks to run, and it must have ended before the list is read for
        // the new row.
        if (!executor_.runMainUntil([this] { return !store_->isImporting(); }, waitAtMost))
            made.mismatch += "the image import does not end; ";
    } else if (!store_->addImage(bytes, source.bundleID, source.appName, std::nullopt, pixels)) {
        made.mismatch += "the image is not kept; ";
    }
    if (existing) {
        // The pixel size goes along, so a row that is moved or gets a new source takes it as well.
        bump(*existing, source, first, pixels);
        return;
    }
    const auto id = newestShown(made);
    if (!id)
        return;
    ModelRow row;
    row.id = *id;
    row.kind = ItemKind::image;
    // The model expects the store to name the file after the row's id.
    row.imageFilename = id->toString() + ".png";
    row.image = digest;
    row.fileSize = static_cast<std::int64_t>(bytes.size());
    row.createdAt = clock_.now();
    row.sourceBundleID = source.bundleID;
    row.sourceAppName = source.appName;
    row.imagePixelSize = pixels;
    model_.rows.emplace(*id, std::move(row));
    // Images are at most a few kilobytes, so the bytes are kept whole for copyAgain, unlike large
    // texts.
    images_[*id] = bytes;
    touched(*id);
}

// Drops the selected rows from the model alone; the caller makes the matching call to the store.
// `removed`, if given, gets their ids for comparing with what the store says it deleted.
void UserChanges::removeRows(const std::function<bool(const ModelRow&)>& selected,
                             std::vector<Uuid>* removed) {
    for (auto it = model_.rows.begin(); it != model_.rows.end();) {
        if (selected(it->second)) {
            if (removed)
                removed->push_back(it->first);
            // Noted before the erase, as the id is read through the iterator; the trail outlives
            // the row for rowsStillGiven.
            trails_[it->first].push_back(std::to_string(made_) + " " + current_);
            it = model_.rows.erase(it);
        } else {
            ++it;
        }
    }
}

// Tells whether make can carry out the kind now. It protects the unchecked uses of anyRow and
// anyTag there, so a condition changed in one place must be changed in the other.
bool UserChanges::possible(Kind kind, const Mix& mix) const {
    // In one-change mode, kinds that remove many rows wait until the changes made so far have been
    // written.
    const bool allWritten = !mix.oneChangeEach || written_ >= made_;
    const auto anyWhere = [this](auto&& matches) {
        return std::any_of(model_.rows.begin(), model_.rows.end(), [&](const auto& entry) {
            return !spared_.contains(entry.first) && matches(entry.second);
        });
    };
    switch (kind) {
    case Kind::copyAgain:
        return anyWhere([this](const ModelRow& row) { return copiedAgainFrom(row); });
    case Kind::star:
    case Kind::tagOne:
    case Kind::tagMany:
        return anyWhere([](const ModelRow&) { return true; });
    case Kind::deleteOne:
        // The same condition as anyRow(mix.oneChangeEach) in make, so a row is found there.
        return anyWhere([&](const ModelRow& row) { return !mix.oneChangeEach || settled(row.id); });
    case Kind::editSmall:
    case Kind::editLarge:
        return anyWhere([](const ModelRow& row) { return row.kind == ItemKind::text; });
    case Kind::renameTag:
    case Kind::deleteTag:
        return !model_.tags.empty();
    case Kind::clearSource:
    case Kind::clearAll:
        return allWritten;
    case Kind::clearUnprotected:
        return allWritten && anyWhere([](const ModelRow& row) { return !row.isProtected(); });
    case Kind::prune: // may delete nothing, and then writes nothing
    case Kind::addFilesInBackground:
    case Kind::addImageInBackground:
        return !mix.oneChangeEach;
    default:
        return true;
    }
}

// At least one weight must be above zero, or total - 1 would wrap round.
UserChanges::Made UserChanges::makeOne(const Mix& mix) {
    unsigned total = 0;
    for (const auto weight : mix.weights)
        total += weight;
    for (int attempt = 0; attempt < 50; ++attempt) {
        auto pick = std::uniform_int_distribution<unsigned>(0, total - 1)(random_);
        std::size_t index = 0;
        // Takes weights off until the rest falls within one. With 28, 6 and 12 in front, a pick of
        // 30 leaves 2 after the first and so lands on the second. As pick is below the total, the
        // loop ends inside the array.
        while (pick >= mix.weights[index])
            pick -= mix.weights[index++];
        const auto kind = static_cast<Kind>(index);
        if (possible(kind, mix))
            return make(kind, mix);
    }
    // After 50 draws that were turned down it makes a small copy, which needs no row or tag to
    // exist.
    return make(Kind::copySmall, mix);
}

// Carries out one change of the given kind on the store and the model, and returns what was done
// and what did not agree. Called directly, it expects that possible holds for the kind.
UserChanges::Made UserChanges::make(Kind kind, const Mix& mix) {
    // A second passes before each change, so rows from different changes have different times and
    // prune has ages to go by.
    clock_.advance(1);
    // The number and current_ are set before the change, because touched and removeRows write both
    // into the trails.
    ++made_;
    Made made;
    made.kind = kind;
    made.what = std::string(name(kind));
    current_ = made.what;
    switch (kind) {
    case Kind::copySmall: {
        TextRecipe recipe;
        recipe.small = smallText("copy");
        copyText(recipe, anySource(), std::nullopt, made);
        break;
    }
    case Kind::copyLarge:
        copyText(largeRecipe(mix.largeBytes), anySource(), std::nullopt, made);
        break;
    case Kind::note: {
        TextRecipe recipe;
        recipe.small = smallText("note");
        // Seven notes in ten ask for a tag, and get one if there is one.
        const auto tag = chance(0.7) ? anyTag() : std::nullopt;
        copyText(recipe, Source{"org.tandle.notes", "Tandle"}, tag, made);
        break;
    }
    case Kind::copyAgain: {
        std::vector<Uuid> candidates;
        for (const auto& [id, row] : model_.rows)
            if (copiedAgainFrom(row))
                candidates.push_back(id);
        // The list is not empty here: possible has found at least one such row.
        const Uuid id = candidates[below(candidates.size())];
        const ModelRow& row = model_.rows.at(id);
        Source source = anySource();
        const auto& window = store_->items.get();
        const bool first = !window.empty() && window.front().id == id;
        // One change each: the list's first row copied again from where it came changes nothing.
        if (mix.oneChangeEach && first)
            source = Source{"org.example.again." + std::to_string(++serial_), "Again"};
        made.what += " of " + std::string(rawValue(row.kind));
        if (row.kind == ItemKind::text)
            copyText(texts_.at(id), source, std::nullopt, made);
        else if (row.kind == ItemKind::image)
            addImageModel(images_.at(id), source, false, made);
        else {
            const std::filesystem::path path = *row.filePath;
            ModelRow& stored = model_.rows.at(id);
            store_->addFile(path, source.bundleID, source.appName);
            // A single file follows the rule for the first row, so it goes through bump and not
            // through addFilesModel.
            bump(stored, source, first, std::nullopt);
        }
        break;
    }
    case Kind::star: {
        const auto id = *anyRow(false);
        // The store gets the item as it shows it now, then the model flips its own flag; a
        // difference comes out in checkView.
        store_->toggleFavorite(shown(id, made.mismatch));
        auto& row = model_.rows.at(id);
        row.isFavorite = !row.isFavorite;
        touched(id);
        break;
    }
    case Kind::tagOne: {
        const auto id = *anyRow(false);
        // One time in five the tag is taken off instead; the same happens when there are no tags.
        const auto tag = chance(0.8) ? anyTag() : std::nullopt;
        store_->setItemFolder(shown(id, made.mismatch), tag);
        model_.rows.at(id).folderID = tag;
        touched(id);
        break;
    }
    case Kind::tagMany: {
        // A set, because the draws may hit the same row twice: five draws with one repeat tag four
        // rows, and the count in the description is then 4.
        std::set<Uuid> ids;
        for (std::size_t i = 0, n = 1 + below(5); i < n; ++i)
            ids.insert(*anyRow(false));
        std::vector<ClipboardItem> items;
        for (const auto& id : ids)
            items.push_back(shown(id, made.mismatch));
        const auto tag = chance(0.8) ? anyTag() : std::nullopt;
        store_->setItemsFolder(items, tag);
        for (const auto& id : ids) {
            model_.rows.at(id).folderID = tag;
            touched(id);
        }
        made.what += " (" + std::to_string(ids.size()) + ")";
        break;
    }
    case Kind::createTag: {
        const auto tag = store_->createTag("Tag " + std::to_string(++serial_) + " · Работа 😀");
        // The clock is frozen during a change, so the tag must carry exactly this time, and its id
        // must be new to the model.
        if (tag.createdAt != clock_.now() || model_.tags.contains(tag.id))
            made.mismatch += "the new tag is not as made; ";
        model_.tags.emplace(tag.id, tag);
        break;
    }
    case Kind::renameTag: {
        const auto id = *anyTag();
        const std::string name = "Renamed " + std::to_string(++serial_) + " · עבודה";
        store_->renameFolder(id, name);
        model_.tags.at(id).name = name;
        break;
    }
    case Kind::deleteTag: {
        const auto id = *anyTag();
        store_->deleteFolder(id);
        model_.tags.erase(id);
        // The rows stay and lose only the tag. The step goes into their trails, while lastChange_
        // keeps its number.
        for (auto& [rowId, row] : model_.rows)
            if (row.folderID == id) {
                row.folderID.reset();
                trails_[rowId].push_back(std::to_string(made_) + " " + current_);
            }
        break;
    }
    case Kind::editSmall:
    case Kind::editLarge: {
        const auto id = *anyRow(false, ItemKind::text);
        TextRecipe recipe;
        if (kind == Kind::editLarge)
            recipe = largeRecipe(mix.largeBytes);
        else
            recipe.small = smallText("edit");
        const std::string text = recipe.make();
        store_->updateText(shown(id, made.mismatch), text);
        model_.rows.at(id).text = ContentDigest::of(text);
        // The new recipe replaces the old one, so a later copyAgain repeats the edited text and
        // finds this row by its digest.
        texts_[id] = recipe;
        touched(id);
        break;
    }
    case Kind::deleteOne: {
        const auto id = *anyRow(mix.oneChangeEach);
        store_->deleteItem(shown(id, made.mismatch));
        // Comes before the erase, so that the trail ends with the deletion if the store still
        // gives the row.
        touched(id);
        model_.rows.erase(id);
        break;
    }
    case Kind::clearSource: {
        const auto bundleID = anySource().bundleID;
        made.what += " " + bundleID.value_or("(none)");
        store_->clearSource(bundleID);
        // Compared as optionals: with no id chosen, the rows without a source id are the ones that
        // go.
        removeRows([&](const ModelRow& row) { return row.sourceBundleID == bundleID; });
        break;
    }
    case Kind::clearUnprotected: {
        std::vector<Uuid> removed;
        removeRows([](const ModelRow& row) { return !row.isProtected(); }, &removed);
        // The model has already removed its rows, so the number the store reports can be held
        // against its own.
        const auto cleared = store_->clearUnprotected();
        if (cleared != static_cast<std::int64_t>(removed.size()))
            made.mismatch += "cleared " + std::to_string(cleared) + " rows, not " +
                             std::to_string(removed.size()) + "; ";
        break;
    }
    case Kind::clearAll:
        store_->clearAll();
        removeRows([](const ModelRow&) { return true; });
        break;
    case Kind::prune: {
        // Between 5 and 154 seconds, which is also the number of changes back, as each moves the
        // clock by one second.
        const double age = 5 + static_cast<double>(below(150));
        const Date cutOff = clock_.now().addingSeconds(-age);
        std::vector<Uuid> removed;
        removeRows(
            [&](const ModelRow& row) { return !row.isProtected() && row.createdAt < cutOff; },
            &removed);
        // Compares the ids themselves, so deleting the right number of wrong rows is noticed too.
        if (sortedIds(store_->pruneOlderThan(age)) != sortedIds(removed))
            made.mismatch +=
                "the clean-up deleted other rows than " + std::to_string(removed.size()) + "; ";
        break;
    }
    case Kind::addFile: {
        const auto path = newFile();
        const Source source = anySource();
        store_->addFile(path, source.bundleID, source.appName);
        // The path is fresh, so the file must appear as a new first row; without one the model is
        // left as it is.
        if (const auto id = newestShown(made)) {
            ModelRow row;
            row.id = *id;
            row.kind = ItemKind::file;
            row.filePath = path.string();
            row.fileName = path.filename().string();
            row.fileSize = static_cast<std::int64_t>(std::filesystem::file_size(path));
            row.createdAt = clock_.now();
            row.sourceBundleID = source.bundleID;
            row.sourceAppName = source.appName;
            model_.rows.emplace(*id, std::move(row));
            touched(*id);
        }
        break;
    }
    case Kind::addFiles:
    case Kind::addFilesInBackground: {
        std::vector<std::filesystem::path> paths;
        // From 2 to 31 files in the foreground and from 2 to 131 in the background.
        const std::size_t count = 2 + below(kind == Kind::addFiles ? 30 : 130);
        for (std::size_t i = 0; i < count; ++i) {
            // Some of the copy's files are in the history already, and one may come twice.
            if (!madeFiles_.empty() && chance(0.1))
                paths.push_back(madeFiles_[below(madeFiles_.size())]);
            else
                paths.push_back(newFile());
        }
        const Source source{"org.gnome.Nautilus", "Files"};
        const Date now = clock_.now();
        made.what += " (" + std::to_string(count) + ")";
        if (kind == Kind::addFiles) {
            store_->addFiles(paths, source.bundleID, source.appName);
        } else {
            store_->addFilesInBackground(paths, source.bundleID, source.appName);
            if (!executor_.runMainUntil([this] { return !store_->isRecordingFiles(); }, waitAtMost))
                made.mismatch += "the copy of files does not end; ";
        }
        // Comes after the store has finished, because it looks up the new rows in the list.
        addFilesModel(paths, source, now, made);
        break;
    }
    case Kind::addImage:
    case Kind::addImageInBackground:
        addImageModel(imageBytes(), anySource(), kind == Kind::addImageInBackground, made);
        break;
    }
    return made;
}

// Reads the figures the store shows, in the form the model's own counts take, so the two can be
// compared as a whole.
HistoryCounts UserChanges::shownCounts() {
    HistoryCounts counts;
    counts.all = store_->totalCount();
    // A figure not known (none before a large history's first count) reads -1: a mismatch.
    counts.favourites = store_->count(std::nullopt, ItemCategory::favorites).value_or(-1);
    counts.tagged = store_->count(std::nullopt, ItemCategory::tags).value_or(-1);
    counts.images = store_->count(ItemKind::image, ItemCategory::all).value_or(-1);
    counts.unprotected = store_->unprotectedCount();
    return counts;
}

// Returns every difference found as text; an empty string means that the store and the model
// agree.
std::string UserChanges::checkView() {
    std::string problems = model_.listedDifferences(store_->items.get());
    const auto counts = shownCounts();
    if (counts != model_.counts())
        problems +=
            "counted " + counts.toString() + ", expected " + model_.counts().toString() + "\n";
    // Put in a map by id, so the order in which the store lists its tags does not matter.
    std::map<Uuid, CustomTag> tags;
    for (const auto& tag : store_->tags())
        tags.emplace(tag.id, tag);
    // Compares the tags themselves and not just how many there are, so a wrong name shows even
    // when both numbers in the message are equal.
    if (tags != model_.tags)
        problems += "the tags shown are " + std::to_string(tags.size()) + ", expected " +
                    std::to_string(model_.tags.size()) + " (or others)\n";
    return problems;
}

} // namespace tandle::test
