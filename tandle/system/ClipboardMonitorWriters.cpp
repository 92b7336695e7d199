#include "tandle/system/ClipboardMonitor.h"

#include "core/store/HistoryStore.h"
#include "core/support/Executor.h"
#include "tandle/platform/DefaultsKeys.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/system/ImageConversion.h"
#include "tandle/toast/ToastPresenter.h"

#include <QFile>

#include <algorithm>
#include <string_view>

namespace tandle {

namespace {

constexpr double toastSeconds = 1.0;

QUrl fileUrl(const std::string& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path));
}

std::optional<QByteArray> readFile(const std::filesystem::path& path) {
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// `utf8` as UTF-16, as QString::fromStdString makes it, a piece at a time; nothing once `stop`
// says so between two pieces.
std::optional<QString> utf16Unless(std::string_view utf8, const std::function<bool()>& stop) {
    constexpr std::size_t pieceBytes = 1024 * 1024;
    QString text;
    text.reserve(static_cast<qsizetype>(utf8.size()));
    for (std::size_t offset = 0; offset < utf8.size();) {
        if (stop())
            return std::nullopt;
        // Each piece ends before a byte that begins a character, so none is cut in two.
        std::size_t end = std::min(utf8.size(), offset + pieceBytes);
        for (int back = 0; back < 3 && end < utf8.size() && end > offset + 1 &&
                           (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80;
             ++back)
            --end;
        text.append(QString::fromUtf8(utf8.data() + offset, static_cast<qsizetype>(end - offset)));
        offset = end;
    }
    return text;
}

std::function<QByteArray()> tiffMaker(const QByteArray& png) {
    return [png] { return imageConversion::convertToTIFF(png).value_or(QByteArray()); };
}

// What copying one image or file writes, with its toast; nothing when it has nothing to write.
std::optional<std::pair<ClipboardWrite, QString>> writeFor(const ClipboardItem& item,
                                                           HistoryStore& store) {
    ClipboardWrite write;
    switch (item.kind) {
    case ItemKind::text:
        break; // written apart: a large text is converted away from the main thread
    case ItemKind::image: {
        auto stored = store.imageURL(item);
        if (!stored)
            return std::nullopt;
        // Held until the images folder takes it, the picture has no stored file to name yet.
        const auto held = store.heldImage(item.id);
        auto bytes = held ? std::optional(imageConversion::bytesOf(*held)) : readFile(*stored);
        if (!bytes)
            return std::nullopt;
        write.png = *bytes;
        write.makeTiff = tiffMaker(*bytes);
        if (!held || item.originalPath) {
            const std::string path = item.originalPath.value_or(stored->string());
            write.text = QString::fromStdString(path);
            write.fileUrls = {fileUrl(path)};
        }
        return std::pair(write, QStringLiteral("Image copied"));
    }
    case ItemKind::file:
        if (!item.filePath)
            return std::nullopt;
        write.fileUrls = {fileUrl(*item.filePath)};
        return std::pair(write, QStringLiteral("File copied"));
    }
    return std::nullopt;
}

// Hands `text` to `write` on the main thread in the clipboard's form: at once when it is short,
// else once converted away from the main thread (a text of 20 MB takes it tens of ms). Only the
// running program wants the conversion: the end stops it between two pieces and nothing is
// written.
void inClipboardForm(Executor& executor, std::string text,
                     std::function<void(const QString&)> write) {
    if (text.size() < static_cast<std::size_t>(HistoryStore::largeTextBytes)) {
        write(QString::fromStdString(text));
        return;
    }
    auto utf8 = std::make_shared<std::string>(std::move(text));
    Executor* main = &executor;
    executor.runForAnswer(
        TaskPriority::userInitiated, "the conversion of a large text for the clipboard",
        [main, utf8, write = std::move(write)] {
            std::optional<QString> complete =
                utf16Unless(*utf8, [main] { return main->isEnding(); });
            utf8->clear();
            utf8->shrink_to_fit();
            if (!complete)
                return;
            main->postMain([complete = std::move(*complete), write] { write(complete); });
        });
}

// Several non-text items as their files, in order; items without one are skipped.
QList<QUrl> fileUrlsOf(const std::vector<ClipboardItem>& items, HistoryStore& store) {
    QList<QUrl> urls;
    for (const auto& item : items) {
        if (item.kind == ItemKind::image) {
            // A held image without an original has no file yet that a URL could name.
            auto stored = store.imageURL(item);
            if (stored && (item.originalPath || !store.heldImage(item.id)))
                urls << fileUrl(item.originalPath.value_or(stored->string()));
        } else if (item.kind == ItemKind::file && item.filePath) {
            urls << fileUrl(*item.filePath);
        }
    }
    return urls;
}

} // namespace

void ClipboardMonitor::withCompleteTexts(std::vector<ClipboardItem> items, HistoryStore& store,
                                         bool outsideCopiesWin,
                                         std::function<void(std::vector<ClipboardItem>)> write,
                                         std::function<void()> dropped) {
    completeLargeTexts(++writeRequests_, std::move(items), store, outsideCopiesWin,
                       std::move(write), std::move(dropped));
}

void ClipboardMonitor::completeLargeTexts(std::uint64_t request, std::vector<ClipboardItem> items,
                                          HistoryStore& store, bool outsideCopiesWin,
                                          std::function<void(std::vector<ClipboardItem>)> write,
                                          std::function<void()> dropped) {
    const auto large = std::find_if(items.begin(), items.end(), [&store](const auto& item) {
        return item.kind == ItemKind::text && store.fullTextIsLarge(item);
    });
    if (large == items.end()) {
        write(std::move(items));
        return;
    }
    // One large text at a time: each answer comes on the main queue. A copy made meanwhile
    // here is newer than this one; so is one made in another program, unless this is a choice.
    const auto index = static_cast<std::size_t>(large - items.begin());
    std::weak_ptr<char> alive = alive_;
    const std::int64_t changeCount = pasteboard_.changeCount();
    const ClipboardItem listed = items[index]; // before the items move into the answer
    store.loadFullText(listed, [this, alive, request, changeCount, index, outsideCopiesWin,
                                items = std::move(items), &store, write = std::move(write),
                                dropped = std::move(dropped)](FullText text) mutable {
        if (alive.expired())
            return;
        // A text that could not be read whole is not written cut.
        if (request != writeRequests_ || !text.isWhole() ||
            (outsideCopiesWin && pasteboard_.changeCount() != changeCount)) {
            if (dropped)
                dropped();
            return;
        }
        items[index].text = std::move(text.text);
        items[index].isTextTruncated = false;
        completeLargeTexts(request, std::move(items), store, outsideCopiesWin, std::move(write),
                           std::move(dropped));
    });
}

void ClipboardMonitor::afterOutsideChanges(std::function<void()> then) {
    if (readPending_) {
        afterReading_.push_back(std::move(then));
        return;
    }
    // Nothing unexamined: at once; else once the reading started here has been examined.
    checkPasteboard(std::move(then));
}

void ClipboardMonitor::copyItem(const ClipboardItem& item, HistoryStore& store,
                                const std::optional<QString>& label, bool showToast) {
    writeItem(item, store, label, showToast, std::nullopt);
}

void ClipboardMonitor::writeChoice(ClipboardItem item, HistoryStore& store, bool showToast,
                                   ChoiceWrite choice) {
    writeItem(std::move(item), store, std::nullopt, showToast, std::move(choice));
}

void ClipboardMonitor::writeItem(ClipboardItem item, HistoryStore& store,
                                 const std::optional<QString>& label, bool showToast,
                                 std::optional<ChoiceWrite> choice) {
    const bool outsideCopiesWin = !choice;
    // A choice learns when it will not be written, wherever that is found.
    std::function<void()> dropped = choice ? choice->dropped : nullptr;
    const auto drop = [dropped] {
        if (dropped)
            dropped();
    };
    // Moved, not listed in braces: an initializer list would copy a complete large text twice.
    std::vector<ClipboardItem> items;
    items.push_back(std::move(item));
    withCompleteTexts(
        std::move(items), store, outsideCopiesWin,
        [this, &store, label, showToast, drop,
         choice = std::move(choice)](std::vector<ClipboardItem> complete) mutable {
            const auto toast = [label](const QString& what) {
                return label ? what + QStringLiteral(" \u00B7 ") + *label : what;
            };
            ClipboardItem& whole = complete.front();
            if (whole.kind != ItemKind::text) {
                // Built before anything is cleared: an item with nothing to write leaves the
                // clipboard alone.
                auto write = writeFor(whole, store);
                if (!write) {
                    drop();
                    return;
                }
                pasteboard_.write(write->first);
                if (showToast)
                    this->showToast(toast(write->second));
                syncAfterOwnWrite();
                if (choice && choice->written)
                    choice->written();
                return;
            }
            // Never the listed beginning in place of a text that could not be read whole.
            std::optional<std::string> text = std::move(whole.text);
            if (whole.isTextTruncated) {
                FullText read = store.wholeText(whole);
                text = read.isWhole() ? std::optional(std::move(read.text)) : std::nullopt;
            }
            if (!text) {
                drop();
                return;
            }
            // Written unless another write was asked for, the choice was taken back, or (for a
            // plain copy) the clipboard changed, while a large text was converted.
            std::weak_ptr<char> alive = alive_;
            const std::uint64_t request = writeRequests_;
            const std::int64_t changeCount = pasteboard_.changeCount();
            const QString message = showToast ? toast(QStringLiteral("Text copied")) : QString();
            const bool converted = text->size() >= std::size_t(HistoryStore::largeTextBytes);
            auto stillAsked = [this, alive, request, wanted = choice ? choice->wanted : nullptr] {
                return !alive.expired() && request == writeRequests_ && (!wanted || wanted());
            };
            auto writeText = [this, stillAsked, message, drop,
                              written = choice ? choice->written : nullptr](const QString& text) {
                if (!stillAsked()) {
                    drop();
                    return;
                }
                pasteboard_.write({.text = text});
                if (!message.isEmpty())
                    this->showToast(message);
                syncAfterOwnWrite();
                if (written)
                    written();
            };
            inClipboardForm(executor_, std::move(*text),
                            [this, stillAsked, changeCount, converted, drop,
                             isChoice = choice.has_value(),
                             writeText = std::move(writeText)](const QString& text) {
                                if (!stillAsked()) {
                                    drop();
                                    return;
                                }
                                if (!isChoice) {
                                    if (pasteboard_.changeCount() == changeCount)
                                        writeText(text);
                                    return;
                                }
                                if (!converted) {
                                    writeText(text);
                                    return;
                                }
                                // Another program's copy made during the conversion is recorded
                                // before the choice replaces it.
                                afterOutsideChanges([writeText, text] { writeText(text); });
                            });
        },
        dropped);
}

void ClipboardMonitor::copyItems(const std::vector<ClipboardItem>& items, HistoryStore& store,
                                 PasteDelimiter delimiter, bool showToast) {
    if (items.empty())
        return;
    withCompleteTexts(items, store, true,
                      [this, &store, delimiter, showToast](std::vector<ClipboardItem> complete) {
                          writeMerged(complete, store, delimiter, showToast);
                      });
}

void ClipboardMonitor::writeMerged(const std::vector<ClipboardItem>& items, HistoryStore& store,
                                   PasteDelimiter delimiter, bool showToast) {
    const QString count = QString::number(items.size());
    const bool anyText = std::any_of(items.begin(), items.end(), [](const ClipboardItem& item) {
        return item.kind == ItemKind::text;
    });
    if (!anyText) {
        if (auto urls = fileUrlsOf(items, store); !urls.isEmpty()) {
            pasteboard_.write({.fileUrls = urls});
            if (showToast)
                this->showToast(count + QStringLiteral(" items copied"));
            syncAfterOwnWrite();
            return;
        }
    }
    // The merged text carries each text whole, not the record's first characters.
    std::vector<ClipboardItem> whole = items;
    for (auto& item : whole)
        if (item.kind == ItemKind::text)
            item.text = store.fullText(item);
    std::string joined = join(whole, delimiter);
    if (joined.empty())
        return;
    std::weak_ptr<char> alive = alive_;
    const std::uint64_t request = writeRequests_;
    const std::int64_t changeCount = pasteboard_.changeCount();
    inClipboardForm(executor_, std::move(joined),
                    [this, alive, request, changeCount, count, showToast](const QString& text) {
                        if (alive.expired() || request != writeRequests_ ||
                            pasteboard_.changeCount() != changeCount)
                            return;
                        pasteboard_.write({.text = text});
                        if (showToast)
                            this->showToast(count + QStringLiteral(" items merged & copied"));
                        syncAfterOwnWrite();
                    });
}

void ClipboardMonitor::copyImage(const QByteArray& png) {
    if (png.isEmpty())
        return;
    ++writeRequests_; // newer than a copy still reading its text
    ClipboardWrite write;
    write.png = png;
    write.makeTiff = tiffMaker(png);
    pasteboard_.write(write);
    syncAfterOwnWrite();
}

void ClipboardMonitor::removeScreenshotAfterPaste(const ClipboardItem& item, HistoryStore& store) {
    if (!defaults_.boolean(defaults::deleteScreenshotAfterPaste,
                           defaults::deleteScreenshotAfterPasteDefault))
        return;
    // The setting speaks of screenshots: other items dragged out stay in the history.
    if (item.sourceBundleID != screenshotSourceBundleID)
        return;
    if (item.originalPath && trashScreenshot)
        trashScreenshot(*item.originalPath);
    executor_.postMainAfter(removeAfterPasteDelay, [&store, item] { store.deleteItem(item); });
}

void ClipboardMonitor::showToast(const QString& message) {
    toasts_.show(message, toastSeconds);
}

} // namespace tandle
