#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace tandle {

// Type names the clipboard layer reports beside the MIME types the owner offers.
namespace clipboard_types {
inline constexpr const char* concealed = "org.nspasteboard.ConcealedType";
inline constexpr const char* png = "image/png";
inline constexpr const char* tiff = "image/tiff";
inline constexpr const char* uriList = "text/uri-list";
inline constexpr const char* gnomeCopiedFiles = "x-special/gnome-copied-files";
inline constexpr const char* plainText = "text/plain";
} // namespace clipboard_types

// One reading of the CLIPBOARD selection. `types` lists what the owner offers, in its order,
// without the selection protocol's pseudo-targets; the password-manager hint shows as the
// concealed type. The data fields follow the reading order of a copy: file URLs first; image
// data only when there are no file URLs; the text always.
struct ClipboardContents {
    QStringList types;
    QList<QUrl> fileUrls;          // local files from text/uri-list, in order
    QByteArray png;                // image/png, empty when absent
    QByteArray tiff;               // image/tiff, empty when absent
    QByteArray otherImage;         // another image type, read only without PNG and TIFF
    QString otherImageType;        // its MIME type, e.g. "image/jpeg"
    std::optional<QString> string; // the plain text; missing when none is offered
    bool timedOut = false;         // the owner stopped answering before everything came
    // The clipboard changed hands while it was read, or its owner went away before it had sent
    // everything: what came may mix two copies (the types of one, the text of the next), or be
    // cut short, so nothing of it is kept. The change moves the count like any other.
    bool superseded = false;
    // Which taking of the clipboard these contents are of: the same for every reading of one
    // owner's copy, another for its next copy; 0 when not known.
    std::uint64_t ownership = 0;
    // The change count the contents belong to (readChange).
    std::int64_t change = 0;
    // `string` in UTF-8 (utf8Exactly), when the reader made it off the main thread: what a
    // copy records, so that a large one costs the main thread no encoding.
    std::optional<std::string> utf8;
};

// What one write puts on the clipboard, as one item with several representations. Text alone,
// an image (PNG, TIFF, its path as text and as file URL), or file URLs.
struct ClipboardWrite {
    std::optional<QString> text{};
    QByteArray png{};
    QByteArray tiff{};
    QList<QUrl> fileUrls{}; // also offered as x-special/gnome-copied-files
    // Without `tiff`: TIFF is offered still, and made by this only when a reader asks for it.
    // Few readers here want TIFF, and converting a large picture holds the main thread.
    std::function<QByteArray()> makeTiff{};
};

// The general clipboard (the CLIPBOARD selection). Used on the main thread only.
class Clipboard {
public:
    using ReadDone = std::function<void(ClipboardContents)>;

    virtual ~Clipboard() = default;

    // Moves on every change of owner or contents, our own writes included. A write of ours has
    // moved it by the time the write returns, so a caller can adopt the new count at once.
    virtual std::int64_t changeCount() const = 0;

    // Reads the current contents without blocking the caller; `done` runs later on the main
    // thread with what arrived. The owner is waited for as long as it makes progress: the
    // reading is given up once it has stayed `silence` without an answer or a further piece of
    // one, or a generous limit for a whole large answer has passed.
    virtual void readContents(std::chrono::milliseconds silence, ReadDone done) = 0;
    // Reads the oldest change after change count `after` that can still be read, as readContents
    // does, and gives it with its `change`: a clipboard that reads each change as it happens
    // (setReadsAhead) hands over the copies that later ones replaced meanwhile, one per call;
    // otherwise the present contents, as of the present count.
    virtual void readChange(std::int64_t after, std::chrono::milliseconds silence, ReadDone done) {
        (void)after;
        const std::int64_t count = changeCount();
        readContents(silence, [count, done = std::move(done)](ClipboardContents contents) {
            contents.change = count;
            done(std::move(contents));
        });
    }
    // Whether to read each change of owner as soon as it is announced, for readChange. Off at
    // first: each reading asks the owner for its data.
    virtual void setReadsAhead(bool on) { (void)on; }

    // Empties the clipboard: afterwards it offers no types.
    virtual void clear() = 0;
    // Replaces the contents with one item.
    virtual void write(const ClipboardWrite& item) = 0;

    // Whether the contents are the ones this process wrote last.
    virtual bool ownsClipboard() const = 0;

    // Moves the change count for a change the window system has already made but not yet
    // announced, so that a last look (before quitting) sees it without waiting for its notice.
    virtual void catchUp() {}

    // Whether every move of the change count is announced through the change notice, so a
    // watcher may rest instead of polling. Without it, callers must keep polling.
    virtual bool reportsChanges() const { return false; }
    // Runs on the main thread right after the change count moved; empty clears it.
    void setChangeNotice(std::function<void()> notice) { changeNotice_ = std::move(notice); }

protected:
    void announceChange() const {
        if (changeNotice_)
            changeNotice_();
    }

private:
    std::function<void()> changeNotice_;
};

} // namespace tandle
