#include "tandle/system/ClipboardMonitor.h"

#include "core/store/HistoryStore.h"
#include "core/support/Executor.h"
#include "tandle/platform/DefaultsKeys.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/system/ImageConversion.h"
#include "tandle/toast/ToastPresenter.h"

#include <QFile>

#include <algorithm>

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
// else once converted away from the main thread (a text of 20 MB takes it tens of ms).
void inClipboardForm(Executor& executor, std::string text,
                     std::function<void(const QString&)> write) {
    if (text.size() < static_cast<std::size_t>(HistoryStore::largeTextBytes)) {
        write(QString::fromStdString(text));
        return;
    }
    auto utf8 = std::make_shared<std::string>(std::move(text));
    Executor* main = &executor;
    executor.runInBackground(TaskPriority::userInitiated, [main, utf8, write = std::move(write)] {
        const QString complete = QString::fromStdString(*utf8);
        utf8->clear();
        utf8->shrink_to_fit();
        main->postMain([complete, write] { write(complete); });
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
                                         std::function<void(std::vector<ClipboardItem>)> write) {
    completeLargeTexts(++writeRequests_, std::move(items), store, std::move(write));
}

void ClipboardMonitor::completeLargeTexts(std::uint64_t request, std::vector<ClipboardItem> items,
                                          HistoryStore& store,
                                          std::function<void(std::vector<ClipboardItem>)> write) {
    const auto large = std::find_if(items.begin(), items.end(), [&store](const auto& item) {
        return item.kind == ItemKind::text && store.fullTextIsLarge(item);
    });
    if (large == items.end()) {
        write(std::move(items));
        return;
    }
    // One large text at a time: each answer comes on the main queue. A copy made meanwhile,
    // here or in another program, is newer than this one.
    const auto index = static_cast<std::size_t>(large - items.begin());
    std::weak_ptr<char> alive = alive_;
    const std::int64_t changeCount = pasteboard_.changeCount();
    const ClipboardItem listed = items[index]; // before the items move into the answer
    store.loadFullText(listed,
                       [this, alive, request, changeCount, index, items = std::move(items), &store,
                        write = std::move(write)](std::optional<std::string> text) mutable {
                           if (alive.expired() || request != writeRequests_ ||
                               pasteboard_.changeCount() != changeCount)
                               return;
                           items[index].text = std::move(text);
                           items[index].isTextTruncated = false;
                           completeLargeTexts(request, std::move(items), store, std::move(write));
                       });
}

void ClipboardMonitor::copyItem(const ClipboardItem& item, HistoryStore& store,
                                const std::optional<QString>& label, bool showToast,
                                std::function<void()> written) {
    withCompleteTexts({item}, store,
                      [this, &store, label, showToast,
                       written = std::move(written)](std::vector<ClipboardItem> complete) mutable {
                          const auto toast = [label](const QString& what) {
                              return label ? what + QStringLiteral(" \u00B7 ") + *label : what;
                          };
                          ClipboardItem& whole = complete.front();
                          if (whole.kind == ItemKind::text) {
                              std::optional<std::string> text = whole.isTextTruncated
                                                                    ? store.fullText(whole)
                                                                    : std::move(whole.text);
                              if (!text)
                                  return;
                              // Written unless another write was asked for, or the clipboard
                              // changed, while a large text was converted.
                              std::weak_ptr<char> alive = alive_;
                              const std::uint64_t request = writeRequests_;
                              const std::int64_t changeCount = pasteboard_.changeCount();
                              const QString message =
                                  showToast ? toast(QStringLiteral("Text copied")) : QString();
                              inClipboardForm(executor_, std::move(*text),
                                              [this, alive, request, changeCount, message,
                                               written = std::move(written)](const QString& text) {
                                                  if (alive.expired() ||
                                                      request != writeRequests_ ||
                                                      pasteboard_.changeCount() != changeCount)
                                                      return;
                                                  pasteboard_.write({.text = text});
                                                  if (!message.isEmpty())
                                                      this->showToast(message);
                                                  syncAfterOwnWrite();
                                                  if (written)
                                                      written();
                                              });
                              return;
                          }
                          // Built before anything is cleared: an item with nothing to write
                          // leaves the clipboard alone.
                          auto write = writeFor(whole, store);
                          if (!write)
                              return;
                          pasteboard_.write(write->first);
                          if (showToast)
                              this->showToast(toast(write->second));
                          syncAfterOwnWrite();
                          if (written)
                              written();
                      });
}

void ClipboardMonitor::copyItems(const std::vector<ClipboardItem>& items, HistoryStore& store,
                                 PasteDelimiter delimiter, bool showToast) {
    if (items.empty())
        return;
    withCompleteTexts(items, store,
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
