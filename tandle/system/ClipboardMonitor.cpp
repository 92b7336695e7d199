#include "tandle/system/ClipboardMonitor.h"

#include "core/capture/PasteboardFilter.h"
#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"
#include "core/support/Executor.h"
#include "core/support/Log.h"
#include "tandle/platform/DefaultsKeys.h"
#include "tandle/platform/FrontmostApplication.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/platform/Utf8Text.h"
#include "tandle/system/ImageConversion.h"
#include "tandle/toast/ToastPresenter.h"

#include <utility>

namespace tandle {

namespace {

constexpr const char* clipboardLog = "Clipboard";

// ["text/plain", "image/png"]
std::string quotedList(const std::vector<std::string>& types) {
    std::string text = "[";
    for (std::size_t i = 0; i < types.size(); ++i)
        text += (i ? ", \"" : "\"") + types[i] + "\"";
    return text + "]";
}

QList<QUrl> localFiles(const QList<QUrl>& urls) {
    QList<QUrl> files;
    for (const auto& url : urls)
        if (url.isLocalFile())
            files << url;
    return files;
}

// A text of this many UTF-16 units (2 MiB) or more is let go of off the main thread.
constexpr qsizetype largeReleaseUnits = 1024 * 1024;

ImageData bytesOf(const QByteArray& data) {
    return ImageData(data.begin(), data.end());
}

std::optional<std::string> utf8(const std::optional<QString>& text) {
    return text ? std::optional(text->toStdString()) : std::nullopt;
}

} // namespace

ClipboardMonitor::ClipboardMonitor(HistoryStore& store, Clipboard& pasteboard,
                                   FrontmostApplication& frontmost, UserDefaults& defaults,
                                   ToastPresenter& toasts, Executor& executor, Clock& clock)
    : store_(store), pasteboard_(pasteboard), frontmost_(frontmost), defaults_(defaults),
      toasts_(toasts), executor_(executor), clock_(clock),
      lastChangeCount_(pasteboard.changeCount()) {}

ClipboardMonitor::~ClipboardMonitor() {
    pasteboard_.setChangeNotice({});
}

void ClipboardMonitor::start() {
    ++pollGeneration_;
    quietPolls_ = 0;
    noticesExamine_ = pasteboard_.reportsChanges();
    // Each copy is read as it comes, however busy this thread is when the next replaces it.
    pasteboard_.setReadsAhead(true);
    if (noticesExamine_) {
        pasteboard_.setChangeNotice([this] { changeNoticed(); });
        polling_ = false;
        // A change between construction and start was announced to nobody.
        if (pasteboard_.changeCount() == lastChangeCount_)
            return;
    }
    polling_ = true;
    scheduleNextPoll(pollGeneration_);
}

// Main thread, like the poll: a notice either finds the loop running (and keeps it awake) or
// starts it, so no change can fall between the loop's last look and its rest.
void ClipboardMonitor::changeNoticed() {
    quietPolls_ = 0;
    examineSoon();
    if (polling_)
        return;
    polling_ = true;
    scheduleNextPoll(++pollGeneration_);
}

void ClipboardMonitor::examineSoon() {
    if (examineQueued_)
        return;
    examineQueued_ = true;
    std::weak_ptr<char> alive = alive_;
    executor_.postMain([this, alive] {
        if (alive.expired())
            return;
        examineQueued_ = false;
        checkPasteboard();
    });
}

void ClipboardMonitor::scheduleNextPoll(std::uint64_t generation) {
    std::weak_ptr<char> alive = alive_;
    executor_.postMainAfter(pollInterval, [this, alive, generation] {
        if (alive.expired() || generation != pollGeneration_)
            return;
        checkPasteboard([this, alive, generation] {
            if (!alive.expired() && generation == pollGeneration_)
                pollFinished(generation);
        });
    });
}

void ClipboardMonitor::pollFinished(std::uint64_t generation) {
    if (!pasteboard_.reportsChanges()) {
        scheduleNextPoll(generation);
        return;
    }
    // Rest only after several quiet looks with the count verified as seen; the next notice
    // wakes the loop, and the 0.5 s wait before its first look still gathers a burst of copies.
    if (pasteboard_.changeCount() != lastChangeCount_ || readPending_)
        quietPolls_ = 0;
    else
        ++quietPolls_;
    if (quietPolls_ >= quietPollsBeforeRest) {
        polling_ = false;
        return;
    }
    scheduleNextPoll(generation);
}

void ClipboardMonitor::checkPasteboard(std::function<void()> finished) {
    const std::int64_t count = pasteboard_.changeCount();
    // A reading still under way has already taken this change; the next poll looks again.
    if (count == lastChangeCount_ || readPending_) {
        if (finished)
            finished();
        return;
    }
    readPending_ = true;
    const std::int64_t seen = lastChangeCount_;
    // The owner is asked first, so that the lookup below, which waits on the X server, does not
    // delay the reading of a copy that the next one may soon replace.
    auto source = std::make_shared<Source>();
    std::weak_ptr<char> alive = alive_;
    pasteboard_.readChange(
        seen, ownerSilenceLimit,
        [this, alive, seen, source, finished = std::move(finished)](ClipboardContents contents) {
            if (alive.expired())
                return;
            readFinished(contents, seen, *source);
            if (finished)
                finished();
            for (auto& then : std::exchange(afterReading_, {}))
                then();
        });
    // The application that copied is the one in front now, when the change is seen; a slow
    // owner may take seconds to answer, and by then the user may be elsewhere.
    if (auto front = frontmost_.current()) {
        source->bundleID = utf8(front->bundleId);
        source->name = utf8(front->name);
    }
}

void ClipboardMonitor::lookOnceMore() {
    pasteboard_.catchUp();
    checkPasteboard();
}

void ClipboardMonitor::readFinished(ClipboardContents& contents, std::int64_t seen,
                                    const Source& source) {
    readPending_ = false;
    // A write of ours, adopted while this reading ran, replaced what was read: leave it alone.
    const bool adopted = lastChangeCount_ != seen;
    if (!adopted)
        lastChangeCount_ = contents.change > seen ? contents.change : pasteboard_.changeCount();
    if (contents.superseded)
        Log::debug(clipboardLog, "Pasteboard changed hands while it was read");
    else
        examine(contents, adopted, source);
    // A change noticed while the reading ran is examined now, not at the next poll.
    if (noticesExamine_ && pasteboard_.changeCount() != lastChangeCount_)
        examineSoon();
}

void ClipboardMonitor::examine(ClipboardContents& contents, bool adopted, const Source& source) {
    const auto types = typeIdentifiers(contents.types);
    Log::debug(clipboardLog, "Pasteboard change, types=" + quotedList(types));
    if (adopted)
        return;
    // The same copy told of again (a notice repeated, a change counted twice): it was examined
    // already, and its row may have been edited since, so it is not taken a second time.
    if (contents.ownership != 0) {
        if (contents.ownership == examinedOwnership_) {
            Log::debug(clipboardLog, "Pasteboard change already examined: the same copy");
            return;
        }
        examinedOwnership_ = contents.ownership;
    }

    const QList<QUrl> files = localFiles(contents.fileUrls);
    const bool hasImageData =
        files.isEmpty() && (!contents.png.isEmpty() || !contents.tiff.isEmpty());
    const bool hasImageObject =
        files.isEmpty() && !hasImageData && imageConversion::isReadableImage(contents.otherImage);
    if (onPasteboardChange)
        report(PasteboardPreview::of(contents.types, files, hasImageData || hasImageObject,
                                     contents.string));

    // The owner stopped answering before anything that could be recorded came: unless the copy
    // is one that would not have been recorded anyway, the user has lost it and is told.
    const bool usable = !files.isEmpty() || hasImageData || hasImageObject ||
                        (contents.string && !contents.string->isEmpty());
    if (contents.timedOut && !usable) {
        if ((contents.types.isEmpty() || PasteboardFilter::shouldRecord(types)) &&
            recordingAllowed(source))
            tellUnread(source);
        return;
    }
    if (!PasteboardFilter::shouldRecord(types)) {
        Log::debug(clipboardLog, "Pasteboard change filtered out");
        return;
    }
    if (!recordingAllowed(source))
        return;

    if (!files.isEmpty()) {
        Log::debug(clipboardLog, std::to_string(files.size()) + " file(s) captured");
        // However many files were copied, the store reads them in the background and takes
        // their rows a slice per turn, so the panels never wait for the whole copy.
        std::vector<std::filesystem::path> paths;
        paths.reserve(static_cast<std::size_t>(files.size()));
        for (const auto& url : files)
            paths.emplace_back(url.toLocalFile().toStdString());
        store_.addFilesInBackground(std::move(paths), source.bundleID, source.name);
        return;
    }
    if (hasImageData) {
        ingestImage(contents.png, contents.tiff, source.bundleID, source.name);
        return;
    }
    if (hasImageObject) {
        // Rarer formats are converted here on the main thread; a failure falls through to text.
        if (auto png = imageConversion::convertToPNG(contents.otherImage)) {
            recordImage(*png, source.bundleID, source.name);
            return;
        }
    }
    if (contents.string && !contents.string->isEmpty()) {
        // A reader off the main thread has made the UTF-8 of a large copy already.
        std::string text =
            contents.utf8 ? std::move(*contents.utf8) : utf8Exactly(*contents.string);
        contents.utf8.reset();
        // Letting go of a large text's UTF-16 unmaps its pages, which takes a while: it is let
        // go of in the background.
        if (contents.string->size() >= largeReleaseUnits)
            executor_.runInBackground(
                TaskPriority::utility,
                [dropped = std::move(*contents.string)]() mutable { dropped = QString(); });
        contents.string.reset();
        store_.addText(std::move(text), source.bundleID, source.name);
        return;
    }
    Log::debug(clipboardLog, "No file, image, or text found");
}

bool ClipboardMonitor::recordingAllowed(const Source& source) const {
    if (PasteboardFilter::isRecordingPaused(defaults_.date(defaults::pauseRecordingUntil),
                                            clock_.now())) {
        Log::info(clipboardLog, "Recording is paused");
        return false;
    }
    std::optional<std::string> stored;
    if (defaults_.contains(defaults::excludedAppsJSON))
        stored = defaults_.string(defaults::excludedAppsJSON).toStdString();
    if (PasteboardFilter::isExcluded(source.bundleID,
                                     PasteboardFilter::decodeExcludedBundleIDs(stored))) {
        Log::info(clipboardLog,
                  "App " + source.bundleID.value_or("") + " is excluded from recording");
        return false;
    }
    return true;
}

void ClipboardMonitor::tellUnread(const Source& source) {
    const QString name = source.name && !source.name->empty() ? QString::fromStdString(*source.name)
                         : source.bundleID ? QString::fromStdString(*source.bundleID)
                                           : QString();
    const QString message =
        name.isEmpty()
            ? QStringLiteral("A copy could not be read: its application stopped answering")
            : QStringLiteral("The copy from %1 could not be read: it stopped answering").arg(name);
    Log::notice(clipboardLog, message.toStdString());
    toasts_.show(message, unreadNoticeSeconds);
}

void ClipboardMonitor::ingestImage(const QByteArray& png, const QByteArray& tiff,
                                   const std::optional<std::string>& bundleID,
                                   const std::optional<std::string>& appName) {
    if (!png.isEmpty()) {
        recordImage(png, bundleID, appName);
        return;
    }
    // TIFF is often large: convert and measure it off the main thread, record it back on it.
    std::weak_ptr<char> alive = alive_;
    Executor* executor = &executor_;
    ++conversions_;
    executor_.runInBackground(TaskPriority::utility, [=, this] {
        auto converted = imageConversion::convertToPNG(tiff);
        auto size = converted ? imageConversion::imagePixelSizeString(*converted)
                              : std::optional<QString>();
        executor->postMain([=, this, converted = std::move(converted)] {
            if (alive.expired())
                return;
            --conversions_;
            if (converted)
                store_.addImageInBackground(bytesOf(*converted), bundleID, appName, std::nullopt,
                                            utf8(size));
        });
    });
}

void ClipboardMonitor::recordImage(const QByteArray& png,
                                   const std::optional<std::string>& bundleID,
                                   const std::optional<std::string>& appName) {
    store_.addImageInBackground(bytesOf(png), bundleID, appName, std::nullopt,
                                utf8(imageConversion::imagePixelSizeString(png)));
}

void ClipboardMonitor::syncAfterOwnWrite() {
    lastChangeCount_ = pasteboard_.changeCount();
    if (!onPasteboardChange)
        return;
    std::weak_ptr<char> alive = alive_;
    pasteboard_.readContents(ownerSilenceLimit, [this, alive](ClipboardContents contents) {
        // A superseded reading's change reports its own preview when it is examined.
        if (alive.expired() || contents.superseded)
            return;
        const bool hasImage = !contents.png.isEmpty() || !contents.tiff.isEmpty() ||
                              imageConversion::isReadableImage(contents.otherImage);
        report(PasteboardPreview::of(contents.types, localFiles(contents.fileUrls), hasImage,
                                     contents.string));
    });
}

void ClipboardMonitor::report(const PasteboardPreview& preview) {
    if (onPasteboardChange)
        onPasteboardChange(preview);
}

} // namespace tandle
