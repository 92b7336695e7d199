#include "tandle/platform/X11Clipboard.h"
#include "X11TestMain.h"
#include "support/QtTestRegistry.h"
#include "tandle/platform/X11ClipboardReader.h"
#include "tandle/platform/X11OwnerChangeWatch.h"

#include "core/support/Log.h"
#include "support/TempDir.h"
#include "support/XvfbServer.h"

#include <QAbstractNativeEventFilter>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <vector>

using namespace tandle;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

// Noise, so the PNG stays large enough to need an incremental transfer.
QImage noise(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            image.setPixel(x, y, seed >> 8);
        }
    return image;
}

// Reads the clipboard and spins the event loop until the answer is delivered.
std::optional<ClipboardContents> readNow(Clipboard& clipboard, std::chrono::milliseconds timeout) {
    std::optional<ClipboardContents> got;
    clipboard.readContents(timeout, [&](ClipboardContents c) { got = std::move(c); });
    (void)QTest::qWaitFor([&] { return got.has_value(); }, 15000);
    return got;
}

// Five seconds for each answer and for the whole reading.
X11ClipboardReader::Patience fiveSeconds() {
    return X11ClipboardReader::Patience::of(5s, 5s);
}

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    auto reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(qstrlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

// Counts the helper's announcements as our event loop handles them. Qt takes its X time from
// every property change on the root window, so after one of these a write of ours is never
// older than the helper's ownership.
struct OwnerNotices : QAbstractNativeEventFilter {
    xcb_atom_t atom = XCB_NONE;
    int seen = 0;
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
            reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == atom)
            ++seen;
        return false;
    }
};

// Another client pasting: asks for one target into several properties of its window at once
// and takes the answers, following incremental transfers, one after the other (the next begun
// once the one before is whole), as far as poll() gets.
class Paster {
public:
    Paster() : c_(xcb_connect(nullptr, nullptr)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        window_ = xcb_generate_id(c_);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &events);
        incr_ = internAtom(c_, "INCR");
    }
    ~Paster() { xcb_disconnect(c_); }

    void ask(const char* target, const std::vector<const char*>& properties) {
        const xcb_atom_t clipboard = internAtom(c_, "CLIPBOARD");
        for (const char* name : properties) {
            const xcb_atom_t property = internAtom(c_, name);
            answers_[property] = {};
            order_.push_back(property);
            xcb_convert_selection(c_, window_, clipboard, internAtom(c_, target), property,
                                  XCB_CURRENT_TIME);
        }
        xcb_flush(c_);
    }
    // Handles what has come; true once every answer is whole.
    bool poll() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
            const auto type = event->response_type & 0x7f;
            if (type == XCB_SELECTION_NOTIFY)
                take(reinterpret_cast<xcb_selection_notify_event_t*>(event)->property, true);
            else if (type == XCB_PROPERTY_NOTIFY) {
                auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (notify->window == window_ && notify->state == XCB_PROPERTY_NEW_VALUE)
                    take(notify->atom, false);
            }
            std::free(event);
        }
        return std::all_of(answers_.begin(), answers_.end(),
                           [](const auto& answer) { return answer.second.done; });
    }
    std::vector<QByteArray> answers() const {
        std::vector<QByteArray> all;
        for (const auto& [property, answer] : answers_)
            all.push_back(answer.data);
        return all;
    }

private:
    struct Answer {
        QByteArray data;
        bool incremental = false;
        bool done = false;
        bool deferred = false; // announced, not begun: an answer before it is not whole yet
    };
    void take(xcb_atom_t property, bool first) {
        const auto it = answers_.find(property);
        if (it == answers_.end() || it->second.done || (!first && !it->second.incremental))
            return;
        const auto earlier = std::find(order_.begin(), order_.end(), property);
        if (first &&
            std::any_of(order_.begin(), earlier, [&](xcb_atom_t p) { return !answers_[p].done; })) {
            it->second.deferred = true;
            return;
        }
        auto* reply = xcb_get_property_reply(
            c_, xcb_get_property(c_, 1, window_, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 24),
            nullptr);
        if (!reply)
            return;
        const QByteArray value(static_cast<const char*>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        if (first && reply->type == incr_)
            it->second.incremental = true;
        else if (reply->type != XCB_NONE) {
            it->second.data += value;
            it->second.done = !it->second.incremental || value.isEmpty();
        }
        std::free(reply);
        xcb_flush(c_);
        if (it->second.done) {
            for (xcb_atom_t next : order_)
                if (answers_[next].deferred) {
                    answers_[next].deferred = false;
                    take(next, true);
                    break;
                }
        }
    }

    xcb_connection_t* c_;
    xcb_window_t window_ = 0;
    xcb_atom_t incr_ = XCB_NONE;
    std::map<xcb_atom_t, Answer> answers_;
    std::vector<xcb_atom_t> order_;
};

// Every window on the server, at any depth.
std::set<xcb_window_t> allWindows() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    std::set<xcb_window_t> windows;
    std::vector<xcb_window_t> next{xcb_setup_roots_iterator(xcb_get_setup(c)).data->root};
    while (!next.empty()) {
        const xcb_window_t window = next.back();
        next.pop_back();
        auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        if (!tree)
            continue;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            windows.insert(children[i]);
            next.push_back(children[i]);
        }
        std::free(tree);
    }
    xcb_disconnect(c);
    return windows;
}

} // namespace

class X11ClipboardTest : public QObject {
    Q_OBJECT
    test::TempDir dir_;
    QString pngPath_, tiffPath_, bigPngPath_, latin1Path_;
    QByteArray png_, tiff_, bigPng_;
    std::unique_ptr<X11Clipboard> clipboard_;
    std::unique_ptr<QProcess> owner_;
    QByteArray said_; // what the owner has said since it started
    OwnerNotices ownerNotices_;

    QString writeFile(const char* name, const QByteArray& bytes) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
        return QString::fromStdString(path);
    }

    // Starts the other application with `args` and waits until our side has seen it take over.
    bool startOwner(const QStringList& args) {
        stopOwner();
        const int before = ownerNotices_.seen;
        owner_ = std::make_unique<QProcess>();
        owner_->start(TANDLE_CLIPBOARD_OWNER, args);
        if (!owner_->waitForReadyRead(10000) || !owner_->readLine().startsWith("ready"))
            return false;
        return QTest::qWaitFor([&] { return ownerNotices_.seen != before; }, 10000);
    }

    void stopOwner() {
        if (owner_) {
            owner_->kill();
            owner_->waitForFinished();
            owner_.reset();
        }
        said_.clear();
    }

    // Whether the other application has said `line` (with --report), waiting for it.
    bool ownerSays(const QByteArray& line) {
        return QTest::qWaitFor(
                   [&] {
                       said_ += owner_->readAllStandardOutput();
                       return said_.contains(line) || owner_->state() == QProcess::NotRunning;
                   },
                   30000) &&
               said_.contains(line);
    }

    // Another application with `args` that stays, beside the one startOwner keeps.
    std::unique_ptr<QProcess> startOther(const QStringList& args) {
        auto other = std::make_unique<QProcess>();
        other->start(TANDLE_CLIPBOARD_OWNER, args);
        if (!other->waitForReadyRead(10000) || !other->readLine().startsWith("ready"))
            return nullptr;
        return other;
    }

    // Runs xclip as another client reading `target` from us; our event loop keeps answering.
    QByteArray readWithXclip(const QString& target) {
        QProcess xclip;
        QSignalSpy finished(&xclip, &QProcess::finished);
        xclip.start("xclip", {"-selection", "clipboard", "-o", "-t", target});
        if (!finished.wait(10000))
            return "<no answer>";
        return xclip.readAllStandardOutput();
    }

private slots:
    void initTestCase() {
        png_ = encoded(noise(40, 30), "png");
        tiff_ = encoded(noise(20, 10), "tiff");
        bigPng_ = encoded(noise(400, 300), "png");
        QVERIFY(!tiff_.isEmpty());
        QVERIFY(bigPng_.size() > 64 * 1024);
        pngPath_ = writeFile("small.png", png_);
        tiffPath_ = writeFile("small.tiff", tiff_);
        bigPngPath_ = writeFile("big.png", bigPng_);
        latin1Path_ = writeFile("latin1.txt", QByteArray("caf\xe9"));
        clipboard_ = std::make_unique<X11Clipboard>();
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        QVERIFY(x11);
        ownerNotices_.atom = internAtom(x11->connection(), "_TANDLE_CLIPBOARD_OWNER");
        QCoreApplication::instance()->installNativeEventFilter(&ownerNotices_);
    }

    void cleanup() { stopOwner(); }

    void cleanupTestCase() { clipboard_.reset(); }

    void anotherClientsOfferIsReadWithItsTypes_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<QByteArray>("png");
        QTest::addColumn<QByteArray>("tiff");
        QTest::addColumn<QList<QUrl>>("files");

        const QString mixed = QString::fromUtf8("Grüße, мир, שלום, 👋🏽");
        QTest::newRow("utf-8 text in several scripts")
            << QStringList{"--offer", "UTF8_STRING", mixed} << QStringList{"UTF8_STRING"}
            << std::optional(mixed) << QByteArray() << QByteArray() << QList<QUrl>();
        QTest::newRow("empty text is present, not missing")
            << QStringList{"--offer", "UTF8_STRING", ""} << QStringList{"UTF8_STRING"}
            << std::optional(QString()) << QByteArray() << QByteArray() << QList<QUrl>();
        QTest::newRow("png beside text")
            << QStringList{"--offer-file", "image/png", pngPath_, "--offer", "text/plain", "logo"}
            << QStringList{"image/png", "text/plain"} << std::optional(QString("logo")) << png_
            << QByteArray() << QList<QUrl>();
        QTest::newRow("tiff only")
            << QStringList{"--offer-file", "image/tiff", tiffPath_} << QStringList{"image/tiff"}
            << std::optional<QString>() << QByteArray() << tiff_ << QList<QUrl>();
        QTest::newRow("large png sent incrementally")
            << QStringList{"--chunk", "4096", "--offer-file", "image/png", bigPngPath_}
            << QStringList{"image/png"} << std::optional<QString>() << bigPng_ << QByteArray()
            << QList<QUrl>();
        QTest::newRow("files with their names as text, image not read")
            << QStringList{"--offer",
                           "text/uri-list",
                           "# copied\r\nfile:///tmp/a%20b.txt\r\nfile:///tmp/%D0%B6.png\r\n",
                           "--offer-file",
                           "image/png",
                           pngPath_,
                           "--offer",
                           "UTF8_STRING",
                           "a b.txt\nж.png"}
            << QStringList{"text/uri-list", "image/png", "UTF8_STRING"}
            << std::optional(QString::fromUtf8("a b.txt\nж.png")) << QByteArray() << QByteArray()
            << QList<QUrl>{QUrl::fromLocalFile("/tmp/a b.txt"),
                           QUrl::fromLocalFile(QString::fromUtf8("/tmp/ж.png"))};
        QTest::newRow("uri list with a line that is no URL gives no files")
            << QStringList{"--offer", "text/uri-list", "file:///tmp/a\r\nnot a url\r\n"}
            << QStringList{"text/uri-list"} << std::optional<QString>() << QByteArray()
            << QByteArray() << QList<QUrl>();
        QTest::newRow("password-manager hint reads as the concealed type")
            << QStringList{"--offer",
                           "UTF8_STRING",
                           "hunter2",
                           "--offer",
                           "x-kde-passwordManagerHint",
                           "secret"}
            << QStringList{"UTF8_STRING", "org.nspasteboard.ConcealedType"}
            << std::optional(QString("hunter2")) << QByteArray() << QByteArray() << QList<QUrl>();
        QTest::newRow("latin-1 STRING is decoded")
            << QStringList{"--offer-file", "STRING", latin1Path_} << QStringList{"STRING"}
            << std::optional(QString::fromUtf8("café")) << QByteArray() << QByteArray()
            << QList<QUrl>();
    }

    void anotherClientsOfferIsReadWithItsTypes() {
        QFETCH(QStringList, args);
        QFETCH(QStringList, types);
        QFETCH(std::optional<QString>, text);
        QFETCH(QByteArray, png);
        QFETCH(QByteArray, tiff);
        QFETCH(QList<QUrl>, files);
        QVERIFY(startOwner(args));
        QVERIFY(!clipboard_->ownsClipboard());
        auto contents = readNow(*clipboard_, 5000ms);
        QVERIFY(contents);
        QCOMPARE(contents->types, types);
        QCOMPARE(contents->string, text);
        // The UTF-8 a copy records comes made, off the main thread, and says the same.
        QCOMPARE(contents->utf8, text ? std::optional(text->toStdString()) : std::nullopt);
        QCOMPARE(contents->png, png);
        QCOMPARE(contents->tiff, tiff);
        QCOMPARE(contents->fileUrls, files);
        QVERIFY(!contents->timedOut);
    }

    // An offer over the cap is skipped with a log line; the rest of the offer is still read.
    void formatLargerThanTheCapIsSkipped_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<qsizetype>("cap");
        QTest::newRow("in one piece")
            << QStringList{"--offer-file", "image/png", pngPath_, "--offer", "UTF8_STRING", "ok"}
            << qsizetype(png_.size() - 1);
        QTest::newRow("sent incrementally")
            << QStringList{"--chunk",   "4096",    "--offer-file", "image/png",
                           bigPngPath_, "--offer", "UTF8_STRING",  "ok"}
            << qsizetype(32 * 1024);
    }
    void formatLargerThanTheCapIsSkipped() {
        QFETCH(QStringList, args);
        QFETCH(qsizetype, cap);
        QVERIFY(startOwner(args));
        std::vector<std::string> lines;
        auto previous = Log::setSink([&](LogLevel, std::string_view category, std::string_view m) {
            if (category == "Clipboard")
                lines.emplace_back(m);
        });
        X11ClipboardReader reader;
        QVERIFY(reader.connected());
        reader.setMaxFormatBytes(cap);
        const ClipboardContents contents = reader.read(fiveSeconds());
        Log::setSink(previous);
        QVERIFY(contents.png.isEmpty());
        QCOMPARE(contents.string, std::optional<QString>("ok"));
        QVERIFY(!contents.timedOut);
        QCOMPARE(lines.size(), std::size_t(1));
        QVERIFY(
            QString::fromStdString(lines.front()).startsWith("Skipped the clipboard's image/png"));

        // Within the cap the same offer is read whole.
        X11ClipboardReader roomy;
        QVERIFY(!roomy.read(fiveSeconds()).png.isEmpty());
    }

    void ownWriteMovesTheCountBeforeReturningAndIsOurs() {
        QVERIFY(startOwner({"--offer", "UTF8_STRING", "theirs"}));
        const std::int64_t before = clipboard_->changeCount();
        clipboard_->write({.text = QString::fromUtf8("ours: مرحبا")});
        QCOMPARE(clipboard_->changeCount(), before + 1);
        QVERIFY(clipboard_->ownsClipboard());
        auto contents = readNow(*clipboard_, 2000ms);
        QVERIFY(contents);
        QVERIFY(contents->types.contains("text/plain"));
        QCOMPARE(contents->string, std::optional(QString::fromUtf8("ours: مرحبا")));

        // Another client copying afterwards moves the count and takes ownership away, once the
        // server's notice of it has reached the event loop.
        QVERIFY(startOwner({"--offer", "UTF8_STRING", "theirs again"}));
        QTRY_VERIFY_WITH_TIMEOUT(clipboard_->changeCount() > before + 1, 5000);
        QVERIFY(!clipboard_->ownsClipboard());
    }

    void writeTheServerRefusesIsNotReportedAsOurs() {
        // Qt claims the selection with the time of the last event it handled; an owner that took
        // the selection after that, unseen by our event loop, makes the server refuse the claim.
        stopOwner();
        QProcess owner;
        owner.start(TANDLE_CLIPBOARD_OWNER, {"--offer", "UTF8_STRING", "theirs"});
        QVERIFY(owner.waitForReadyRead(10000)); // blocks without handling X events
        std::vector<std::string> errors;
        auto previous = Log::setSink([&](LogLevel level, std::string_view, std::string_view m) {
            if (level == LogLevel::error)
                errors.emplace_back(m);
        });
        clipboard_->write({.text = QString("ours")});
        Log::setSink(previous);
        QCOMPARE(errors.size(), std::size_t(1));
        QVERIFY(!clipboard_->ownsClipboard());
        auto contents = readNow(*clipboard_, 2000ms);
        QVERIFY(contents);
        QCOMPARE(contents->string, std::optional<QString>("theirs"));
        owner.kill();
        owner.waitForFinished();
    }

    void otherClientsReceiveWhatWeWrite_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("expected");
        const QUrl a = QUrl::fromLocalFile("/tmp/shot 1.png");
        const QUrl b = QUrl::fromLocalFile(QString::fromUtf8("/tmp/отчёт.pdf"));
        QTest::newRow("png data") << "image/png" << png_;
        QTest::newRow("tiff data") << "image/tiff" << tiff_;
        QTest::newRow("path as text") << "UTF8_STRING" << QByteArray("/tmp/shot 1.png");
        QTest::newRow("file urls")
            << "text/uri-list" << QByteArray(a.toEncoded() + "\r\n" + b.toEncoded() + "\r\n");
        QTest::newRow("file-manager list")
            << "x-special/gnome-copied-files"
            << QByteArray("copy\n" + a.toEncoded() + "\n" + b.toEncoded());
    }

    void otherClientsReceiveWhatWeWrite() {
        QFETCH(QString, target);
        QFETCH(QByteArray, expected);
        ClipboardWrite item;
        item.text = "/tmp/shot 1.png";
        item.png = png_;
        item.tiff = tiff_;
        item.fileUrls = {QUrl::fromLocalFile("/tmp/shot 1.png"),
                         QUrl::fromLocalFile(QString::fromUtf8("/tmp/отчёт.pdf"))};
        clipboard_->write(item);
        QCOMPARE(readWithXclip(target), expected);
    }

    void tiffIsMadeOnlyWhenAReaderAsksForIt() {
        int made = 0;
        ClipboardWrite item;
        item.png = png_;
        item.makeTiff = [&made, this] {
            ++made;
            return tiff_;
        };
        clipboard_->write(item);
        const QByteArray targets = readWithXclip("TARGETS");
        QVERIFY2(targets.contains("image/png") && targets.contains("image/tiff"),
                 targets.constData());
        QCOMPARE(readWithXclip("image/png"), png_);
        QCOMPARE(made, 0);
        QCOMPARE(readWithXclip("image/tiff"), tiff_);
        QCOMPARE(readWithXclip("image/tiff"), tiff_);
        QCOMPARE(made, 1);
    }

    void clearingLeavesNoTypesAndMovesTheCount() {
        clipboard_->write({.text = QString("to be cleared")});
        const std::int64_t before = clipboard_->changeCount();
        clipboard_->clear();
        QCOMPARE(clipboard_->changeCount(), before + 1);
        QVERIFY(!clipboard_->ownsClipboard());
        auto contents = readNow(*clipboard_, 2000ms);
        QVERIFY(contents);
        QVERIFY(contents->types.isEmpty());
        QVERIFY(!contents->string);
        QVERIFY(!contents->timedOut);
    }

    void ownerThatNeverAnswersIsGivenUpAtTheDeadlineWithoutBlocking() {
        QVERIFY(startOwner({"--offer", "UTF8_STRING", "hung", "--ignore", "TARGETS"}));
        bool mainLoopRan = false, doneBeforeMainLoop = false;
        std::optional<ClipboardContents> got;
        clipboard_->readContents(300ms, [&](ClipboardContents c) {
            doneBeforeMainLoop = !mainLoopRan;
            got = std::move(c);
        });
        QVERIFY(!got); // never answered inside the call
        QTimer::singleShot(0, [&] { mainLoopRan = true; });
        // Without a deadline this would wait forever: the owner never answers.
        QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 10000);
        QVERIFY(!doneBeforeMainLoop);
        QVERIFY(got->timedOut);
        QVERIFY(got->types.isEmpty());
        QVERIFY(!got->string);
    }

    // An owner that sends a large answer slowly, a chunk every 40 ms, takes longer in all than
    // it may stay silent: it is read whole as long as it keeps sending, up to the limit.
    void slowIncrementalAnswerIsReadAsLongAsItProgresses_data() {
        QTest::addColumn<int>("wholeSeconds");
        QTest::addColumn<bool>("readWhole");
        QTest::newRow("within the limit for a whole answer") << 60 << true;
        QTest::newRow("past the limit for a whole answer") << 1 << false;
    }
    void slowIncrementalAnswerIsReadAsLongAsItProgresses() {
        QFETCH(int, wholeSeconds);
        QFETCH(bool, readWhole);
        constexpr int chunk = 4096, pause = 40;
        constexpr auto silence = 1000ms;
        // The owner's pauses alone outlast the silence allowed several times over.
        QVERIFY(bigPng_.size() / chunk * pause > 3 * silence.count());
        QVERIFY(startOwner({"--chunk", QString::number(chunk), "--chunk-every",
                            QString::number(pause), "--offer-file", "image/png", bigPngPath_}));
        X11ClipboardReader reader;
        const ClipboardContents contents = reader.read(
            X11ClipboardReader::Patience::of(silence, std::chrono::seconds(wholeSeconds)));
        QCOMPARE(contents.types, QStringList{"image/png"});
        QCOMPARE(contents.png, readWhole ? bigPng_ : QByteArray());
        QCOMPARE(contents.timedOut, !readWhole);
    }

    // A reading given up while the owner still owes it an answer, or the rest of one: the owner,
    // which dies of any X error as Xlib's default handler makes it, answers into a window that is
    // still there, and the clipboard stays readable.
    void readingGivenUpLeavesTheOwnerUnharmed_data() {
        QTest::addColumn<QStringList>("slowness");
        QTest::newRow("answer still due") << QStringList{"--answer-after", "2000"};
        QTest::newRow("chunks still due")
            << QStringList{"--chunk", "4096", "--chunk-every", "1500"};
    }
    void readingGivenUpLeavesTheOwnerUnharmed() {
        QFETCH(QStringList, slowness);
        const QString text = QString(4000, QChar(u'ж')) + QStringLiteral(" · end");
        QVERIFY(startOwner(
            QStringList{"--xlib-errors", "--report", "--offer", "UTF8_STRING", text} + slowness));
        auto given = readNow(*clipboard_, 400ms);
        QVERIFY(given);
        QVERIFY(given->timedOut);
        QCOMPARE(given->types, QStringList{"UTF8_STRING"});
        QVERIFY(!given->string);
        // The owner hands the rest over only now, to the reader given up.
        QByteArray said;
        QVERIFY(QTest::qWaitFor(
            [&] {
                said += owner_->readAllStandardOutput();
                return said.contains("sent UTF8_STRING") || owner_->state() == QProcess::NotRunning;
            },
            15000));
        QVERIFY2(owner_->state() == QProcess::Running, owner_->readAllStandardError().constData());
        auto next = readNow(*clipboard_, 5000ms);
        QVERIFY(next);
        QCOMPARE(next->string, std::optional(text));
    }

    void ownerThatOffersTextButNeverSendsItKeepsTheTypes() {
        QVERIFY(startOwner({"--offer", "UTF8_STRING", "hung", "--ignore", "UTF8_STRING"}));
        auto contents = readNow(*clipboard_, 300ms);
        QVERIFY(contents);
        QCOMPARE(contents->types, QStringList{"UTF8_STRING"});
        QVERIFY(!contents->string);
        QVERIFY(contents->timedOut);
    }

    // Between the owner's list of types and its text, another application copies a password:
    // the new owner's answer is not taken for the plain copy's text.
    void readerTakesNoAnswerOfAnOwnerThatCameAfterItsFirstRequest() {
        QVERIFY(startOwner({"--offer", "UTF8_STRING", "plain words"}));
        X11ClipboardReader reader;
        const auto types = reader.targets(fiveSeconds());
        QVERIFY(types);
        QCOMPARE(*types, (QStringList{"TARGETS", "TIMESTAMP", "UTF8_STRING"}));
        QVERIFY(!reader.superseded());
        QVERIFY(startOwner({"--offer", "UTF8_STRING", "hunter2", "--offer",
                            "x-kde-passwordManagerHint", "secret"}));
        QVERIFY(!reader.convert("UTF8_STRING", fiveSeconds()));
        QVERIFY(reader.superseded());
        QVERIFY(!reader.timedOut());
    }

    // An answer to a request the reader did not make reaches its window first (the late answer
    // to a reader given up earlier, whose window id the server gave this reader's connection):
    // it is not taken for the answer to this reading's request.
    void answerToAnEarlierRequestIsNotTakenForOurs() {
        QVERIFY(startOwner({"--offer", "UTF8_STRING", "the copy", "--answer-late", "TARGETS",
                            "--answer-late", "UTF8_STRING"}));
        X11ClipboardReader reader;
        const ClipboardContents contents = reader.read(fiveSeconds());
        QCOMPARE(contents.types, QStringList{"UTF8_STRING"});
        QCOMPARE(contents.string, std::optional<QString>("the copy"));
        QVERIFY(!contents.timedOut);
        QVERIFY(reader.reusable());
    }

    // The first owner never sends its text; the next copy comes while we wait for it. The
    // reading ends then, not at its deadline, with nothing of either owner, and says why.
    void readingOvertakenByAnotherCopyEndsWithNothing() {
        QVERIFY(startOwner(
            {"--report", "--offer", "UTF8_STRING", "slow to answer", "--ignore", "UTF8_STRING"}));
        std::optional<ClipboardContents> got;
        clipboard_->readContents(8000ms, [&](ClipboardContents c) { got = std::move(c); });
        QVERIFY(owner_->canReadLine() || owner_->waitForReadyRead(10000));
        QCOMPARE(owner_->readLine().trimmed(), QByteArray("ignored UTF8_STRING"));
        QVERIFY(startOwner({"--offer", "UTF8_STRING", "the next copy"}));
        QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 15000);
        QVERIFY(got->superseded);
        QVERIFY(!got->timedOut);
        QVERIFY(got->types.isEmpty());
        QVERIFY(!got->string);
        // The next reading is the next owner's alone.
        auto next = readNow(*clipboard_, 2000ms);
        QVERIFY(next);
        QVERIFY(!next->superseded);
        QCOMPARE(next->string, std::optional<QString>("the next copy"));
    }

    // The reader kept for the next copy, and its watch, on a server that then goes away (as at
    // the end of a session): the next reading ends with nothing, the watch stops listening to
    // the dead connection, and the process goes on.
    void readerAndWatchOutliveTheirServer() {
        const QByteArray ours = qgetenv("DISPLAY");
        auto server = std::make_unique<test::XvfbServer>("320x200x24");
        qputenv("DISPLAY", ours);
        QVERIFY(server->running());
        const std::string display = server->display();
        X11ClipboardReader reader(display.c_str());
        X11OwnerChangeWatch watch(display.c_str());
        QVERIFY(reader.reusable());
        QVERIFY(watch.descriptor() >= 0);

        server.reset();
        const ClipboardContents contents = reader.read(fiveSeconds());
        QVERIFY(contents.types.isEmpty());
        QVERIFY(!contents.string);
        QVERIFY(!reader.reusable());
        QVERIFY(!watch.ownerChanged());
        QCOMPARE(watch.descriptor(), -1);
    }

    // The owner of a large answer is killed while it sends it: the reading ends then, with
    // nothing of the cut answer, rather than when the owner's silence has lasted its limit.
    void readingEndsWhenItsOwnerGoesInTheMiddleOfALargeAnswer() {
        QVERIFY(startOwner({"--report", "--chunk", "4096", "--chunk-every", "30", "--offer-file",
                            "image/png", bigPngPath_}));
        std::optional<ClipboardContents> got;
        clipboard_->readContents(20000ms, [&](ClipboardContents c) { got = std::move(c); });
        QVERIFY(ownerSays("sending image/png"));
        owner_->kill(); // its windows go with it
        QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 60000);
        QVERIFY(got->superseded);
        QVERIFY(!got->timedOut);
        QVERIFY(got->png.isEmpty());
        // The reader is none the worse: the next copy is read whole.
        QVERIFY(startOwner({"--offer", "UTF8_STRING", "after the killed one"}));
        auto next = readNow(*clipboard_, 5000ms);
        QVERIFY(next);
        QCOMPARE(next->string, std::optional<QString>("after the killed one"));
    }

    // Another client copies while the owner of a large answer still sends it: that answer, the
    // copy the user made first, is still read whole while its owner goes on sending.
    void largeAnswerBegunBeforeTheNextCopyIsReadWhole() {
        QVERIFY(startOwner({"--report", "--chunk", "4096", "--chunk-every", "10", "--offer-file",
                            "image/png", bigPngPath_}));
        std::optional<ClipboardContents> got;
        clipboard_->readContents(20000ms, [&](ClipboardContents c) { got = std::move(c); });
        QVERIFY(ownerSays("sending image/png"));
        auto next = startOther({"--offer", "UTF8_STRING", "the next copy"});
        QVERIFY(next);
        QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 60000);
        QVERIFY(!got->superseded);
        QVERIFY(!got->timedOut);
        QCOMPARE(got->types, QStringList{"image/png"});
        QCOMPARE(got->png, bigPng_);
        next->kill();
        next->waitForFinished();
    }

    // Ten owners hang at our request, and then one answers only after its reading was given
    // up: every reader given up keeps its window for as long as its owner owes it an answer, so
    // that owner, which dies of an X error as Xlib's default handler makes it, lives on. No
    // thread or connection of ours waits for the hung ones, and their windows go once they go.
    void hungOwnersNeverCostALaterOwnerItsWindow() {
        const std::size_t before = clipboard_->windowsKeptForOwners();
        std::vector<std::unique_ptr<QProcess>> hung;
        for (int i = 0; i < 10; ++i) {
            hung.push_back(startOther({"--offer", "UTF8_STRING", QStringLiteral("hung %1").arg(i),
                                       "--freeze", "UTF8_STRING"}));
            QVERIFY(hung.back());
            auto given = readNow(*clipboard_, 300ms);
            QVERIFY(given);
            QVERIFY(given->timedOut);
        }
        QCOMPARE(clipboard_->windowsKeptForOwners(), before + 10);
        const QString text = QString(4000, QChar(u'ж')) + QStringLiteral(" · late");
        QVERIFY(startOwner({"--xlib-errors", "--report", "--answer-after", "1500", "--offer",
                            "UTF8_STRING", text}));
        auto given = readNow(*clipboard_, 300ms);
        QVERIFY(given);
        QVERIFY(given->timedOut);
        QVERIFY(ownerSays("sent UTF8_STRING"));
        QVERIFY2(owner_->state() == QProcess::Running, owner_->readAllStandardError().constData());
        // Its answer has come whole: its window goes. The hung owners' go with them.
        QTRY_COMPARE(clipboard_->windowsKeptForOwners(), before + 10);
        for (auto& owner : hung) {
            owner->kill();
            owner->waitForFinished();
        }
        QTRY_COMPARE(clipboard_->windowsKeptForOwners(), before);
        auto next = readNow(*clipboard_, 5000ms);
        QVERIFY(next);
        QCOMPARE(next->string, std::optional(text));
    }

    // Owners that never answer, then the clipboard that read them goes (as the program quits),
    // then the owners die: the windows kept for them go with them, leaving nothing of ours.
    void windowsKeptForHungOwnersGoWithThemOnceWeHaveGone() {
        const std::set<xcb_window_t> before = allWindows();
        std::vector<std::unique_ptr<QProcess>> hung;
        {
            X11Clipboard clipboard;
            for (int i = 0; i < 3; ++i) {
                hung.push_back(
                    startOther({"--offer", "UTF8_STRING", QStringLiteral("hung %1").arg(i),
                                "--freeze", "UTF8_STRING"}));
                QVERIFY(hung.back());
                auto given = readNow(clipboard, 300ms);
                QVERIFY(given);
                QVERIFY(given->timedOut);
            }
            QCOMPARE(clipboard.windowsKeptForOwners(), std::size_t(3));
        }
        for (auto& owner : hung) {
            owner->kill();
            owner->waitForFinished();
        }
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        const xcb_setup_t* qt = xcb_get_setup(x11->connection());
        const auto leftOver = [&] {
            std::vector<xcb_window_t> left;
            for (const xcb_window_t window : allWindows())
                if (!before.contains(window) &&
                    (window & ~qt->resource_id_mask) != qt->resource_id_base)
                    left.push_back(window);
            return left;
        };
        QTRY_COMPARE(leftOver(), std::vector<xcb_window_t>{});
    }

    // A large text of ours pasted into a Tk text widget, which takes at most 400,000 bytes of a
    // property at once: it comes whole, in pieces it takes.
    void largeTextWeWriteIsPastedWholeIntoTk_data() {
        QTest::addColumn<int>("kilobytes");
        QTest::newRow("more than Tk takes at once") << 600;
        QTest::newRow("more than the largest request") << 20 * 1024;
    }
    void largeTextWeWriteIsPastedWholeIntoTk() {
        QFETCH(int, kilobytes);
        QVERIFY2(!QStandardPaths::findExecutable("wish").isEmpty(), "Tk's wish is not installed");
        QString text;
        for (int line = 0; text.size() < kilobytes * 1024; ++line)
            text += QStringLiteral("строка %1 of a long text · שורה\n").arg(line);
        clipboard_->write({.text = text});
        const QString script = writeFile("paste.tcl", R"(text .t
pack .t
focus -force .t
after 200 {
    event generate .t <<Paste>>
    update
    puts "chars [expr {[string length [.t get 1.0 end]] - 1}]"
    exit
}
)");
        QProcess wish;
        QSignalSpy finished(&wish, &QProcess::finished);
        wish.start("wish", {script});
        // Our event loop answers the paste meanwhile.
        QVERIFY(finished.wait(120000));
        const QByteArray said = wish.readAllStandardOutput().trimmed();
        QCOMPARE(said, "chars " + QByteArray::number(text.size()));
    }

    // A window that asks for a large text twice at once, into two properties, gets both whole:
    // the end of one answer leaves the other's pieces coming.
    void twoLargeAnswersToOneWindowAtOnceBothComeWhole() {
        const QString text = QString(2 * 1024 * 1024, QChar(u'x')) + QStringLiteral(" · end");
        clipboard_->write({.text = text});
        Paster paster;
        paster.ask("UTF8_STRING", {"PASTE_ONE", "PASTE_TWO"});
        QVERIFY(QTest::qWaitFor([&] { return paster.poll(); }, 30000));
        for (const QByteArray& answer : paster.answers())
            QCOMPARE(answer.size(), text.toUtf8().size());
        QCOMPARE(paster.answers(), std::vector<QByteArray>(2, text.toUtf8()));
    }

    // The last look before quitting catches up with the server: a change already counted,
    // another client's or our own write, is never counted again (and so never read again).
    void catchingUpCountsNoChangeTwice() {
        stopOwner();
        clipboard_->catchUp(); // the last owner's end, counted
        const std::int64_t before = clipboard_->changeCount();
        QVERIFY(startOwner({"--offer", "UTF8_STRING", "counted once"}));
        QTRY_COMPARE(clipboard_->changeCount(), before + 1);
        clipboard_->catchUp();
        QCOMPARE(clipboard_->changeCount(), before + 1);
        clipboard_->write({.text = QStringLiteral("ours, counted as written")});
        QCOMPARE(clipboard_->changeCount(), before + 2);
        clipboard_->catchUp();
        QTest::qWait(0); // let any notice still posted be handled
        QCOMPARE(clipboard_->changeCount(), before + 2);
    }

    // Each large answer is of the contents as they are: after our write, a copy made in one
    // of our own widgets (through Qt) is the one another client reads.
    void largeAnswerIsOfThePresentContents() {
        const QString ours = QString(300 * 1024, QChar(u'a')) + QStringLiteral(" · ours");
        clipboard_->write({.text = ours});
        QCOMPARE(readWithXclip("UTF8_STRING"), ours.toUtf8());
        const QString widgets = QString(300 * 1024, QChar(u'ж')) + QStringLiteral(" · widget");
        QGuiApplication::clipboard()->setText(widgets);
        QCOMPARE(readWithXclip("UTF8_STRING"), widgets.toUtf8());
    }

    // The next copy follows a large one at once: the clipboard changes hands once the large
    // answer's last bytes are in, before its end reaches us, and its owner goes then. What came
    // whole is the first copy, with the types its owner offered, the concealed marker among
    // them; the next copy is read after it, as its own.
    void copyReadWholeIsKeptWhenTheNextFollowsAtOnce() {
        clipboard_->setReadsAhead(true);
        auto readsAheadOff = qScopeGuard([&] { clipboard_->setReadsAhead(false); });
        QByteArray large = "a large secret copy · 大\n";
        for (int line = 0; large.size() < 2 * 1024 * 1024; ++line)
            large += "line " + QByteArray::number(line) + " of a large copy\n";
        const std::int64_t before = clipboard_->changeCount();
        QVERIFY(startOwner({"--report", "--chunk", "65536", "--offer-file", "UTF8_STRING",
                            writeFile("large.txt", large), "--offer", "x-kde-passwordManagerHint",
                            "secret", "--then-offer", "UTF8_STRING", "the next copy"}));
        QVERIFY(ownerSays("sent UTF8_STRING"));
        QTRY_VERIFY(clipboard_->changeCount() >= before + 2);

        std::optional<ClipboardContents> first, second;
        clipboard_->readChange(before, 5000ms, [&](ClipboardContents c) { first = std::move(c); });
        QTRY_VERIFY_WITH_TIMEOUT(first.has_value(), 30000);
        QVERIFY(!first->superseded);
        QVERIFY(!first->timedOut);
        QCOMPARE(first->types, (QStringList{"UTF8_STRING", clipboard_types::concealed}));
        QVERIFY(first->string && first->string->toUtf8() == large);

        clipboard_->readChange(first->change, 5000ms,
                               [&](ClipboardContents c) { second = std::move(c); });
        QTRY_VERIFY_WITH_TIMEOUT(second.has_value(), 30000);
        QVERIFY(!second->superseded);
        QCOMPARE(second->types, QStringList{"UTF8_STRING"});
        QCOMPARE(second->string, std::optional<QString>("the next copy"));
        QVERIFY(second->ownership != first->ownership);
    }

    void ownerThatQuitLeavesAnEmptyClipboard() {
        QVERIFY(startOwner({"--offer", "UTF8_STRING", "short-lived"}));
        const std::int64_t before = clipboard_->changeCount();
        stopOwner();
        // The server drops the selection of a client that is gone, and tells us.
        QTRY_VERIFY(clipboard_->changeCount() != before);
        auto contents = readNow(*clipboard_, 2000ms);
        QVERIFY(contents);
        QVERIFY(contents->types.isEmpty());
        QVERIFY(!contents->timedOut);
    }
};

static int runX11ClipboardTest(int argc, char** argv) {
    return tandle::test::runUnderXvfb<QGuiApplication, X11ClipboardTest>(argc, argv);
}

TANDLE_TEST_MAIN(X11ClipboardTest, runX11ClipboardTest);

#include "X11ClipboardTest.moc"
