#include "SoakCopies.h"

#include <QImage>
#include <QImageWriter>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tandle::bench {

namespace {

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A small deterministic generator: the same run copies the same things.
std::uint32_t mix(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

std::string textNumber(int n) {
    const auto& words = SoakCopies::words();
    std::string text = "note " + std::to_string(n);
    const std::uint32_t r = mix(std::uint32_t(n));
    // Mostly short clippings, some paragraphs, a few long texts; links and colour codes among
    // them so that the rows' detectors and the link previews have work.
    const int wordCount = r % 10 < 7 ? 4 + int(r % 30) : r % 10 < 9 ? 200 + int(r % 600) : 6000;
    for (int i = 0; i < wordCount; ++i) {
        text += i % 12 == 11 ? '\n' : ' ';
        text += words[mix(r + std::uint32_t(i)) % words.size()];
    }
    if (r % 7 == 0)
        text += " https://site-" + std::to_string(n % 40) + ".invalid/page/" + std::to_string(n);
    if (r % 11 == 0) {
        // A colour code of its own: n times an odd number is a different colour for each n.
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%06x", (std::uint32_t(n) * 2654435761U) & 0xffffffU);
        text = colour;
    }
    return text;
}

// Count of rows that `sql`, given one text and one number, finds; -1 when the file cannot be read.
long long count(const std::filesystem::path& file, const char* sql, const std::string& text,
                double number) {
    sqlite3* db = nullptr;
    long long rows = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 1000);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(statement, 1, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(statement, 2, number);
            if (sqlite3_step(statement) == SQLITE_ROW)
                rows = sqlite3_column_int64(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

} // namespace

SoakCopies::SoakCopies(std::filesystem::path work, std::filesystem::path history)
    : work_(std::move(work)), history_(std::move(history)) {
    std::filesystem::create_directories(work_);
}

SoakCopies::~SoakCopies() {
    for (const pid_t owner : owners_) {
        kill(owner, SIGTERM);
        waitpid(owner, nullptr, 0);
    }
}

const std::vector<std::string>& SoakCopies::words() {
    static const std::vector<std::string> list{
        "alpha",  "budget", "report", "meeting", "invoice", "deploy", "kernel", "garden",
        "orange", "signal", "window", "market",  "travel",  "letter", "server", "recipe",
        "photo",  "draft",  "review", "monday",  "launch",  "design", "ticket", "summary"};
    return list;
}

bool SoakCopies::copy(Kind kind, int n) {
    reap();
    kind_ = kind;
    copiedAt_ = wallSeconds();
    std::vector<std::string> arguments;
    markerIsPrefix_ = false;
    if (kind == Kind::text) {
        marker_ = textNumber(n);
        arguments = {"--offer", "UTF8_STRING", marker_, "--offer", "text/plain;charset=utf-8",
                     marker_};
    } else if (kind == Kind::image) {
        if (!lastImage_.empty())
            std::filesystem::remove(lastImage_);
        lastImage_ = writeImage(n);
        if (lastImage_.empty())
            return false;
        arguments = {"--offer-file", "image/png", lastImage_};
    } else {
        const auto folder = work_ / ("files-" + std::to_string(n));
        std::filesystem::create_directories(folder);
        std::string uris;
        const int files = 1 + int(mix(std::uint32_t(n)) % 7);
        for (int i = 0; i < files; ++i) {
            const auto path = folder / ("document-" + std::to_string(n) + "-" + std::to_string(i) +
                                        (i % 3 ? ".txt" : ".mp4"));
            std::ofstream(path) << "file " << n << ' ' << i << '\n';
            if (i == 0)
                marker_ = path.string();
            uris += "file://" + path.string() + "\r\n";
        }
        arguments = {"--offer",
                     "text/uri-list",
                     uris,
                     "--offer",
                     "x-special/gnome-copied-files",
                     "copy\n" + uris.substr(0, uris.size() - 2)};
    }
    // Data larger than a request goes in pieces (INCR) of the size toolkits use on a server
    // with big requests.
    arguments.insert(arguments.end(), {"--chunk", "4194304"});
    return startOwner(arguments);
}

bool SoakCopies::copyText(const std::string& text) {
    reap();
    kind_ = Kind::text;
    marker_ = text;
    markerIsPrefix_ = false;
    return startOwner({"--offer", "UTF8_STRING", text, "--offer", "text/plain;charset=utf-8", text,
                       "--chunk", "4194304"});
}

bool SoakCopies::copyTextFile(const std::filesystem::path& file) {
    reap();
    kind_ = Kind::text;
    std::ifstream in(file, std::ios::binary);
    marker_.assign(64, '\0');
    in.read(marker_.data(), std::streamsize(marker_.size()));
    marker_.resize(std::size_t(in.gcount()));
    markerIsPrefix_ = true;
    return startOwner({"--offer-file", "UTF8_STRING", file.string(), "--offer-file",
                       "text/plain;charset=utf-8", file.string(), "--chunk", "4194304"});
}

bool SoakCopies::latestRecorded() const {
    switch (kind_) {
    case Kind::text:
        return textRecorded(marker_, markerIsPrefix_);
    case Kind::files:
        return count(history_, "SELECT count(*) FROM items WHERE file_path = ?1;", marker_, 0) > 0;
    case Kind::image:
        // Each image is new, so an image row from after the copy is this one.
        return count(history_,
                     "SELECT count(*) FROM items WHERE kind = 'image' AND ?1 = ?1 AND "
                     "created_at >= ?2;",
                     "", copiedAt_ - 0.05) > 0;
    }
    return false;
}

bool SoakCopies::textRecorded(const std::string& text, bool beginningOnly) const {
    // Through the history's index of texts' beginnings: a look never reads a long text whole,
    // nor holds the file for the time that takes.
    return count(history_,
                 beginningOnly ? "SELECT count(*) FROM items WHERE kind = 'text' AND "
                                 "substr(text, 1, 64) = ?1;"
                               : "SELECT count(*) FROM items WHERE kind = 'text' AND "
                                 "substr(text, 1, 64) = substr(?1, 1, 64) AND +text = ?1;",
                 text, 0) > 0;
}

std::string SoakCopies::writeImage(int n) {
    // A 4K screenshot of about 4 MB: smooth areas, and tiles of fine detail that does not
    // compress; different in every copy.
    QImage image(3840, 2160, QImage::Format_RGB32);
    const std::uint32_t seed = mix(std::uint32_t(n) + 7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (((x >> 6) + (y >> 6) + int(seed)) % 7 == 0) {
                const std::uint32_t noise = mix(std::uint32_t(x * 7919 + y * 104729) ^ seed);
                line[x] = qRgb(int(noise & 255), int((noise >> 8) & 255), int((noise >> 16) & 255));
                continue;
            }
            const int r = (x / 15 + int(seed)) & 255;
            const int g = (y / 9 + int(seed >> 8)) & 255;
            line[x] = qRgb(r, g, (r + g) / 2);
        }
    }
    const auto path = (work_ / ("shot-" + std::to_string(n) + ".png")).string();
    QImageWriter writer(QString::fromStdString(path), "png");
    return writer.write(image) ? path : std::string();
}

bool SoakCopies::startOwner(const std::vector<std::string>& arguments) {
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const pid_t child = fork();
    if (child == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv{const_cast<char*>(TANDLE_CLIPBOARD_OWNER)};
        for (const auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(TANDLE_CLIPBOARD_OWNER, argv.data());
        _exit(127);
    }
    close(fds[1]);
    if (child < 0) {
        close(fds[0]);
        return false;
    }
    owners_.push_back(child);
    // "ready" once it owns the selection.
    std::string said;
    pollfd p{fds[0], POLLIN, 0};
    while (said.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
        char chunk[64];
        const ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n <= 0)
            break;
        said.append(chunk, std::size_t(n));
    }
    close(fds[0]);
    return said.rfind("ready", 0) == 0;
}

void SoakCopies::reap() {
    // Owners end when the next copy takes the selection from them.
    std::erase_if(owners_, [](pid_t owner) { return waitpid(owner, nullptr, WNOHANG) == owner; });
}

} // namespace tandle::bench
