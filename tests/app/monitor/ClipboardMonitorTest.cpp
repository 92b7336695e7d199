/*
 * Drives a clipboard monitor that polls a fake clipboard, with time and task queues moved by hand.
 * A simulated copy changes the clipboard, advancing the executor lets a poll notice it and ask for
 * the contents, answerReads delivers them, and draining the queues finishes the work. The
 * fixture's poll() goes through these steps at once; tests that care about what happens in between
 * take them one by one. Results are then read from the history store, the reported previews, the
 * log and the toast. Unless a test changes it, the application in front is "Editor", which is why
 * that name appears as the source.
 */
#include "MonitorFixture.h"
#include "support/QtTestRegistry.h"

#include "core/support/Date.h"
#include "tandle/platform/DefaultsKeys.h"

#include <QApplication>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <fstream>

using namespace tandle;
using namespace tandle::test;
using Kind = PasteboardPreview::Kind;

// Needed so that these types can be columns of a test table.
Q_DECLARE_METATYPE(tandle::ClipboardContents)
Q_DECLARE_METATYPE(tandle::PasteboardPreview)
Q_DECLARE_METATYPE(tandle::ItemKind)

namespace {

// Builds what a file manager puts on the clipboard: the URLs and, beside them, the names as plain
// text. The text is there to show that files win over it.
ClipboardContents withFiles(QList<QUrl> urls, QString names) {
    ClipboardContents c;
    c.types = {"text/uri-list", "x-special/gnome-copied-files", "UTF8_STRING"};
    c.fileUrls = std::move(urls);
    c.string = std::move(names);
    return c;
}

} // namespace

class ClipboardMonitorTest : public QObject {
    Q_OBJECT

private slots:
    void copyByAnotherApplicationIsRecordedOnceWithItsKind_data() {
        QTest::addColumn<ClipboardContents>("copied");
        QTest::addColumn<ItemKind>("kind");
        QTest::addColumn<int>("records");
        QTest::addColumn<PasteboardPreview>("preview");
        QTest::addColumn<QString>("value"); // text, file path or pixel size

        QTest::newRow("text") << MonitorFixture::text("héllo שלום 🌱") << ItemKind::text << 1
                              << PasteboardPreview::makeText("héllo שלום 🌱") << "héllo שלום 🌱";
        // Three spaces are still text and are recorded; only an empty string counts as nothing, as
        // a later test shows.
        QTest::newRow("spaces only") << MonitorFixture::text("   ") << ItemKind::text << 1
                                     << PasteboardPreview::makeText("   ") << "   ";
        // Offers a picture and text together. The image has to win, and the text must turn up
        // neither in the record nor in the preview.
        ClipboardContents png = MonitorFixture::text("picture");
        png.types = {"image/png", "UTF8_STRING"};
        png.png = MonitorFixture::encoded(32, 16, "png");
        QTest::newRow("png beside text")
            << png << ItemKind::image << 1 << PasteboardPreview::image() << "32×16";
        ClipboardContents jpeg;
        jpeg.types = {"image/jpeg"};
        jpeg.otherImage = MonitorFixture::encoded(7, 9, "jpeg");
        jpeg.otherImageType = "image/jpeg";
        QTest::newRow("other image format")
            << jpeg << ItemKind::image << 1 << PasteboardPreview::image() << "7×9";
        // One copy of two files makes two records but one preview, which names the first file and
        // gives the count 2.
        QTest::newRow("files with their names as text")
            << withFiles({QUrl::fromLocalFile("/home/u/a b.txt"), QUrl::fromLocalFile("/tmp/ж")},
                         "a b.txt\nж")
            << ItemKind::file << 2 << PasteboardPreview::makeFile("a b.txt", 2)
            << "/home/u/a b.txt";
        // The types promise a JPEG, but the bytes cannot be decoded. The monitor then goes on to
        // the text instead of giving up.
        ClipboardContents broken = MonitorFixture::text("fallback text");
        broken.types = {"image/jpeg", "UTF8_STRING"};
        broken.otherImage = "not an image at all";
        QTest::newRow("unreadable image falls to text")
            << broken << ItemKind::text << 1 << PasteboardPreview::makeText("fallback text")
            << "fallback text";
    }
    void copyByAnotherApplicationIsRecordedOnceWithItsKind() {
        QFETCH(ClipboardContents, copied);
        QFETCH(ItemKind, kind);
        QFETCH(int, records);
        QFETCH(PasteboardPreview, preview);
        QFETCH(QString, value);
        MonitorFixture f;
        f.monitor->start();
        f.clipboard.simulateCopy(copied);
        f.poll();
        f.poll(); // nothing new: no second record
        f.poll();

        const auto& items = f.store.items.get();
        QCOMPARE(int(items.size()), records);
        // Three polls, one read: the later two see an unchanged count and leave the clipboard
        // alone. Each read is listed with the time limit it was given.
        QCOMPARE(int(f.clipboard.readTimeouts.size()), 1);
        QCOMPARE(f.clipboard.readTimeouts.front(), ClipboardMonitor::ownerSilenceLimit);
        for (const auto& item : items) {
            QCOMPARE(item.kind, kind);
            QCOMPARE(item.sourceBundleID, std::optional<std::string>("org.example.Editor"));
            QCOMPARE(item.sourceAppName, std::optional<std::string>("Editor"));
        }
        // The list runs from newest to oldest, so back() is the first file of a copy of several
        // and the only record otherwise.
        const auto& newest = items.back(); // the first file is the oldest record
        // The value column means something else for each kind: the text, the path of the first
        // file, or the pixel size of an image.
        if (kind == ItemKind::text)
            QCOMPARE(QString::fromStdString(newest.text.value_or("")), value);
        else if (kind == ItemKind::file)
            QCOMPARE(QString::fromStdString(newest.filePath.value_or("")), value);
        else
            QCOMPARE(QString::fromStdString(newest.imagePixelSize.value_or("")), value);
        QCOMPARE(int(f.previews.size()), 1);
        QVERIFY2(f.previews.front() == preview, qPrintable(describe(f.previews.front())));
    }

    void tiffIsConvertedToPngOffTheMainThreadBeforeItIsRecorded() {
        MonitorFixture f;
        ClipboardContents tiff;
        tiff.types = {"image/tiff"};
        tiff.tiff = MonitorFixture::encoded(20, 10, "tiff");
        f.monitor->start();
        f.clipboard.simulateCopy(tiff);
        // Takes the steps of a poll singly, to stop between the answer and the conversion.
        f.executor.advance(0.5);
        f.clipboard.answerReads();
        // Runs the main queue alone. The conversion is thus still waiting in the background queue,
        // and nothing may be recorded yet.
        f.executor.runMain();
        QVERIFY(f.store.items.get().empty());
        QCOMPARE(f.executor.pendingBackground(), std::size_t(1));
        f.executor.drain();
        QCOMPARE(f.store.items.get().size(), std::size_t(1));
        const auto& item = f.store.items.get().front();
        QCOMPARE(item.imagePixelSize, std::optional<std::string>("20×10"));
        auto stored = f.store.imageURL(item);
        QVERIFY(stored);
        QFile file(QString::fromStdString(stored->string()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // These eight bytes open every PNG file, so the stored picture is known to have been
        // converted and not just saved as TIFF.
        QVERIFY(file.read(8) == QByteArray("\x89PNG\r\n\x1a\n"));
    }

    // Copies 600 files and follows them into the store one turn of the main queue at a time, so
    // that a large copy is known not to hold up the main thread in one piece.
    void copyOfManyFilesReachesTheStoreInSlicesOfTheMainQueue() {
        MonitorFixture f;
        QList<QUrl> urls;
        std::filesystem::create_directories(f.dir / "copied");
        for (int i = 0; i < 600; ++i) {
            const auto path = f.dir / "copied" / ("photo " + std::to_string(i) + ".jpg");
            // The temporary stream is closed at the end of the statement, so each file exists with
            // its content before the copy is made.
            std::ofstream(path) << i;
            urls << QUrl::fromLocalFile(QString::fromStdString(path.string()));
        }
        f.monitor->start();
        f.clipboard.simulateCopy(withFiles(urls, "many"));
        f.executor.advance(0.5);
        f.clipboard.answerReads();
        // The examination itself only hands the paths over.
        QCOMPARE(f.store.totalCount(), std::int64_t(0));
        // The store has taken on the job but has shown no row yet; this flag also ends the loop
        // below.
        QVERIFY(f.store.isRecordingFiles());
        int slices = 0;
        for (int turn = 0; f.store.isRecordingFiles(); ++turn) {
            // Bounds the loop, so a recording that never finishes fails the test instead of
            // hanging it.
            QVERIFY(turn < 100);
            // One slice is shown in a turn of the main queue of its own, and counted at once.
            f.executor.runBackground();
            // The total is taken just before and just after a single main task, so a growth
            // belongs to that task. Tasks that add no row are not counted as slices.
            const std::int64_t before = f.store.totalCount();
            f.executor.runOneMain();
            const std::int64_t shown = f.store.totalCount();
            if (shown == before)
                continue;
            ++slices;
            // After the n-th slice the total must be n full slices, or 600 once the last, possibly
            // shorter one is in.
            QCOMPARE(shown, std::min<std::int64_t>(
                                600, slices * std::int64_t(HistoryStore::fileSliceRows)));
        }
        // The number of slices is 600 divided by the slice size, rounded up. With slices of 250
        // rows, for example, it would be 849 / 250 = 3.
        QCOMPARE(slices,
                 int((600 + HistoryStore::fileSliceRows - 1) / HistoryStore::fileSliceRows));
        // Guards the test itself: if one slice could hold all 600 files, nothing above would show
        // any slicing.
        QVERIFY(slices > 1);
        f.executor.drain();
        QCOMPARE(f.store.pendingWriteCount(), std::size_t(0));
        const auto& window = f.store.items.get();
        // Files are recorded in the order copied, so the last one, number 599, is the newest. The
        // list in memory ends at number 450 and so holds 150 rows, although the store counts 600.
        QCOMPARE(window.front().fileName, std::optional<std::string>("photo 599.jpg"));
        QCOMPARE(window.back().fileName, std::optional<std::string>("photo 450.jpg"));
        QCOMPARE(window.front().sourceAppName, std::optional<std::string>("Editor"));
    }

    // A TIFF that fails to decode is not replaced by the text beside it, unlike the broken JPEG in
    // the table above. The preview still says image, since it does not wait for the conversion.
    void tiffThatCannotBeDecodedRecordsNothing() {
        MonitorFixture f;
        ClipboardContents tiff = MonitorFixture::text("caption");
        tiff.types = {"image/tiff", "UTF8_STRING"};
        tiff.tiff = "II*\0garbage";
        f.monitor->start();
        f.clipboard.simulateCopy(tiff);
        f.poll();
        QVERIFY(f.store.items.get().empty());
        QCOMPARE(f.previews.front(), PasteboardPreview::image());
    }

    void contentsPresentAtLaunchAreNeverRecorded() {
        MonitorFixture f;
        f.clipboard.simulateCopy(MonitorFixture::text("before launch"));
        // The monitor is made anew after the copy, so the clipboard's count at that moment becomes
        // its starting point and the existing contents are not seen as a change.
        f.makeMonitor();
        f.monitor->start();
        for (int i = 0; i < 5; ++i)
            f.poll();
        QVERIFY(f.store.items.get().empty());
        QVERIFY(f.clipboard.readTimeouts.empty()); // an unchanged count costs no read
        QVERIFY(f.previews.empty());
    }

    void firstExaminationComesHalfASecondAfterStart() {
        MonitorFixture f;
        f.monitor->start();
        f.clipboard.simulateCopy(MonitorFixture::text("x"));
        // The copy is made right after the start, yet no read goes out at 0.49 s; one does when
        // the clock reaches 0.5 s.
        f.executor.advance(0.49);
        QCOMPARE(f.clipboard.pendingReads(), std::size_t(0));
        f.executor.advance(0.01);
        QCOMPARE(f.clipboard.pendingReads(), std::size_t(1));
    }

    void pollsNeverOverlapWhileAReadIsPendingAndResumeAfterIt() {
        MonitorFixture f;
        f.monitor->start();
        f.monitor->start(); // a second start replaces the loop, it does not add one
        f.clipboard.simulateCopy(MonitorFixture::text("slow owner"));
        f.executor.advance(0.5);
        QCOMPARE(f.clipboard.pendingReads(), std::size_t(1));
        f.clipboard.simulateCopy(MonitorFixture::text("newer"));
        // Time goes on while the read is unanswered. Neither a second read nor a second poll loop
        // may come of it, although a newer copy is waiting.
        f.executor.advance(5.0); // the owner has not answered yet
        QCOMPARE(f.clipboard.pendingReads(), std::size_t(1));
        QCOMPARE(f.clipboard.readTimeouts.size(), std::size_t(1));
        f.clipboard.answerReads(); // overtaken by the newer copy: nothing of it is kept
        // Draining finishes the queued work without moving the clock to the next poll, so "newer"
        // has not been read when "after" replaces it. The second read therefore finds "after", and
        // "newer" leaves no trace.
        f.executor.drain();
        QVERIFY(f.store.items.get().empty());
        f.clipboard.simulateCopy(MonitorFixture::text("after"));
        f.poll();
        QCOMPARE(f.clipboard.readTimeouts.size(), std::size_t(2));
        QCOMPARE(f.store.items.get().size(), std::size_t(1));
        QCOMPARE(f.store.items.get().front().text, std::optional<std::string>("after"));
    }

    void readAnsweredAfterTheMonitorIsGoneDoesNothing() {
        MonitorFixture f;
        f.monitor->start();
        f.clipboard.simulateCopy(MonitorFixture::text("late"));
        f.executor.advance(0.5);
        // Destroys the monitor while its read is still out. The clipboard holds on to the callback
        // and calls it below, so the callback must cope with a monitor that no longer exists.
        f.monitor.reset();
        QCOMPARE(f.clipboard.answerReads(), std::size_t(1));
        f.executor.advance(2.0);
        QVERIFY(f.store.items.get().empty());
        QVERIFY(f.previews.empty());
        QCOMPARE(f.executor.pendingDelayed(), std::size_t(0)); // the loop has ended
    }

    // One marker type anywhere in the list is enough, before or after the text type. A copy that
    // names no types at all is refused in the same way.
    void markerTypesAreNeverRecorded_data() {
        QTest::addColumn<QStringList>("types");
        QTest::newRow("password-manager hint")
            << QStringList{"UTF8_STRING", "org.nspasteboard.ConcealedType"};
        QTest::newRow("transient") << QStringList{"org.nspasteboard.TransientType", "UTF8_STRING"};
        QTest::newRow("generated")
            << QStringList{"UTF8_STRING", "org.nspasteboard.AutoGeneratedType"};
        QTest::newRow("password app") << QStringList{"com.agilebits.onepassword", "UTF8_STRING"};
        QTest::newRow("no types") << QStringList{};
    }
    void markerTypesAreNeverRecorded() {
        QFETCH(QStringList, types);
        MonitorFixture f;
        f.monitor->start();
        f.clipboard.simulateCopy(MonitorFixture::text("s3cret", types));
        f.poll();
        QVERIFY(f.store.items.get().empty());
        // A refused copy is still reported, but as other(), so its text does not reach the
        // preview.
        QCOMPARE(f.previews, std::vector{PasteboardPreview::other()});
        QVERIFY(f.logged(LogLevel::debug, "Pasteboard change filtered out"));
        // The source is noted once, when the change is seen; the refusal needs nothing more.
        QCOMPARE(f.frontmost.questions, 1);
    }

    void typesAreLoggedAsAQuotedList() {
        MonitorFixture f;
        f.monitor->start();
        f.clipboard.simulateCopy(MonitorFixture::text("t", {"UTF8_STRING", "text/plain"}));
        f.poll();
        // The types appear in the order the clipboard gave them, each in quotes and separated by a
        // comma and a space.
        QVERIFY(f.logged(LogLevel::debug,
                         "Pasteboard change, types=[\"UTF8_STRING\", \"text/plain\"]"));
    }

    void pausedRecordingPreviewsButRecordsNothingUntilThePauseEnds() {
        MonitorFixture f;
        // The pause is stored as its end, one minute from the clock's present time, and not as a
        // switch that must be turned off.
        f.defaults->setDate(defaults::pauseRecordingUntil, f.clock.now().addingSeconds(60));
        f.monitor->start();
        f.clipboard.simulateCopy(MonitorFixture::text("during pause"));
        f.poll();
        QVERIFY(f.store.items.get().empty());
        // The pause concerns the history alone: the contents are read and previewed as usual.
        QCOMPARE(f.previews, std::vector{PasteboardPreview::makeText("during pause")});
        QVERIFY(f.logged(LogLevel::info, "Recording is paused"));
        // The poll above has already used some of the minute, so another 60 seconds take the clock
        // past the end. The copy made during the pause is not picked up later.
        f.executor.advance(60);
        f.clipboard.simulateCopy(MonitorFixture::text("after pause"));
        f.poll();
        QCOMPARE(f.store.items.get().size(), std::size_t(1));
        QCOMPARE(f.store.items.get().front().text, std::optional<std::string>("after pause"));
    }

    void pauseValueThatIsNoDateDoesNotPause() {
        MonitorFixture f;
        // A text where a date is expected counts as no pause, so a damaged setting can't silently
        // stop the recording.
        f.defaults->set(defaults::pauseRecordingUntil, QStringLiteral("tomorrow"));
        f.monitor->start();
        f.clipboard.simulateCopy(MonitorFixture::text("recorded"));
        f.poll();
        QCOMPARE(f.store.items.get().size(), std::size_t(1));
    }

    // The stored list may hold objects with an identifier and a name, or plain identifiers. The
    // last row leaves the list empty, so its refusal can only come from the exclusions built into
    // the program.
    void excludedApplicationRecordsNothing_data() {
        QTest::addColumn<QString>("front");
        QTest::addColumn<QString>("stored");
        QTest::newRow("user's list")
            << "org.example.Vault"
            << R"([{"bundleIdentifier":"org.example.Vault","name":"Vault"}])";
        QTest::newRow("older plain list") << "org.example.Vault"
                                          << R"(["org.example.Vault"])";
        QTest::newRow("built in, whatever the list") << "com.apple.keychainaccess"
                                                     << "[]";
    }
    void excludedApplicationRecordsNothing() {
        QFETCH(QString, front);
        QFETCH(QString, stored);
        MonitorFixture f;
        f.defaults->set(defaults::excludedAppsJSON, stored);
        f.frontmost.set(front, "Vault");
        f.monitor->start();
        f.clipboard.simulateCopy(MonitorFixture::text("password"));
        f.poll();
        QVERIFY(f.store.items.get().empty());
        // Unlike a copy with a marker type, one from an excluded application keeps its text in the
        // preview; only the record is withheld.
        QCOMPARE(f.previews, std::vector{PasteboardPreview::makeText("password")});
        QVERIFY(
            f.logged(LogLevel::info, "App " + front.toStdString() + " is excluded from recording"));
    }

    // The owner stopped answering before the copy could be read: the user is told, naming the
    // application, unless something of the copy was recorded or it would not have been anyway.
    void copyThatCouldNotBeReadIsTold_data() {
        QTest::addColumn<ClipboardContents>("copied");
        QTest::addColumn<QString>("front");
        QTest::addColumn<QString>("told"); // empty: no notice
        QTest::addColumn<int>("records");
        const QString fromEditor =
            QStringLiteral("The copy from Editor could not be read: it stopped answering");
        // With the time-out set and no types, this is a copy about which nothing was learned.
        // Without the time-out, an empty list of types is just filtered out, as in the marker
        // test.
        ClipboardContents nothing;
        nothing.timedOut = true;
        QTest::newRow("not even its types") << nothing << "Editor" << fromEditor << 0;
        ClipboardContents typesOnly = nothing;
        typesOnly.types = {"image/png", "UTF8_STRING"};
        QTest::newRow("its types, not its data") << typesOnly << "Editor" << fromEditor << 0;
        QTest::newRow("no application in front")
            << typesOnly << ""
            << QStringLiteral("A copy could not be read: its application stopped answering") << 0;
        // The file list arrived but the names as text did not. One record is made from what came,
        // so no notice is due.
        ClipboardContents files = withFiles({QUrl::fromLocalFile("/tmp/ready.txt")}, {});
        files.string.reset();
        files.timedOut = true;
        QTest::newRow("its files came") << files << "Editor" << QString() << 1;
        // Copied from the row above, so it is timed out as well. The types alone show that it
        // would have been refused, and a notice about it would be pointless.
        ClipboardContents concealed = typesOnly;
        concealed.types << "org.nspasteboard.ConcealedType";
        QTest::newRow("a concealed copy") << concealed << "Editor" << QString() << 0;
        QTest::newRow("from an excluded application")
            << typesOnly << "Keychain Access" << QString() << 0;
    }
    void copyThatCouldNotBeReadIsTold() {
        QFETCH(ClipboardContents, copied);
        QFETCH(QString, front);
        QFETCH(QString, told);
        QFETCH(int, records);
        MonitorFixture f;
        // Only the rows that differ from the fixture's own "Editor" change the application in
        // front; an empty name means that there is none.
        if (front.isEmpty())
            f.frontmost.app.reset();
        else if (front == "Keychain Access")
            f.frontmost.set("com.apple.keychainaccess", front);
        f.monitor->start();
        f.clipboard.simulateCopy(copied);
        f.poll();
        QCOMPARE(int(f.store.items.get().size()), records);
        // An empty message stands for no toast, so this line checks both that a notice appears and
        // that none does.
        QCOMPARE(f.toasts.model().message.get(), told);
    }

    // The owner answers late (up to the read deadline) and the user has moved on meanwhile.
    void sourceIsTheApplicationInFrontWhenTheChangeWasSeen() {
        MonitorFixture f;
        f.defaults->set(defaults::excludedAppsJSON, R"(["org.example.Vault"])");
        f.monitor->start();
        f.frontmost.set("org.example.Editor", "Editor");
        f.clipboard.simulateCopy(MonitorFixture::text("from the editor"));
        // This poll notices the change and notes the source. The switch to another application
        // comes afterwards, while the read is still waiting for its answer.
        f.executor.advance(ClipboardMonitor::pollInterval);
        f.frontmost.set("org.example.Vault", "Vault");
        f.clipboard.answerReads();
        f.executor.drain();
        QCOMPARE(f.store.items.get().size(), std::size_t(1));
        QCOMPARE(f.store.items.get().front().sourceBundleID,
                 std::optional<std::string>("org.example.Editor"));
        QCOMPARE(f.store.items.get().front().sourceAppName, std::optional<std::string>("Editor"));

        // And the other way round: copied in the excluded application, read after leaving it.
        f.clipboard.simulateCopy(MonitorFixture::text("secret"));
        // "Vault" is still in front from the first half, so this copy is put down to it although
        // "Editor" is in front by the time the answer comes.
        f.executor.advance(ClipboardMonitor::pollInterval);
        f.frontmost.set("org.example.Editor", "Editor");
        f.clipboard.answerReads();
        f.executor.drain();
        // Still the one record of the first half: the exclusion is judged by the noted source and
        // not by the application now in front.
        QCOMPARE(f.store.items.get().size(), std::size_t(1));
        QVERIFY(f.logged(LogLevel::info, "App org.example.Vault is excluded from recording"));
    }

    // A missing source is no reason to refuse a copy. Both source fields stay unset instead of
    // holding empty strings.
    void copyWithNoApplicationInFrontIsRecordedWithoutSource() {
        MonitorFixture f;
        f.frontmost.app.reset();
        f.monitor->start();
        f.clipboard.simulateCopy(MonitorFixture::text("orphan"));
        f.poll();
        QCOMPARE(f.store.items.get().size(), std::size_t(1));
        QVERIFY(!f.store.items.get().front().sourceBundleID);
        QVERIFY(!f.store.items.get().front().sourceAppName);
    }

    // The text type is offered but the string is empty. That counts as finding nothing: the
    // preview is other(), and a debug line tells why no record was made.
    void emptyTextRecordsNothingAndSaysSo() {
        MonitorFixture f;
        f.monitor->start();
        f.clipboard.simulateCopy(MonitorFixture::text(""));
        f.poll();
        QVERIFY(f.store.items.get().empty());
        QCOMPARE(f.previews, std::vector{PasteboardPreview::other()});
        QVERIFY(f.logged(LogLevel::debug, "No file, image, or text found"));
    }

    void ownWriteIsNotRecordedAndItsPreviewIsReportedOnce() {
        MonitorFixture f;
        f.monitor->start();
        ClipboardItem item;
        item.kind = ItemKind::text;
        item.text = "from history";
        f.monitor->copyItem(item, f.store, std::nullopt, false);
        // Answers the read that copyItem started to preview the program's own write. The polls
        // that follow must not start another.
        f.clipboard.answerReads();
        for (int i = 0; i < 3; ++i)
            f.poll();
        QVERIFY(f.store.items.get().empty());
        QCOMPARE(f.previews, std::vector{PasteboardPreview::makeText("from history")});
        // The monitor has taken over the clipboard's count after its own write, which is what
        // makes the later polls pass it by.
        QCOMPARE(f.monitor->lastChangeCount(), f.clipboard.count);
    }

    void ownWriteDuringAPendingReadIsNotRecorded() {
        MonitorFixture f;
        f.monitor->start();
        f.clipboard.simulateCopy(MonitorFixture::text("theirs"));
        f.executor.advance(0.5); // the read of their copy is under way
        ClipboardItem item;
        item.kind = ItemKind::text;
        item.text = "ours";
        // The own write comes while the other application's copy is still being read, so that
        // reading is overtaken and must be dropped.
        f.monitor->copyItem(item, f.store, std::nullopt, false);
        f.clipboard.answerReads();
        f.executor.drain();
        f.poll();
        QVERIFY(f.store.items.get().empty());
        // One preview only, and of the own text: the overtaken reading may neither be recorded nor
        // shown.
        QCOMPARE(f.previews, std::vector{PasteboardPreview::makeText("ours")});
    }

    void syncWithoutCallbackOnlyAdoptsTheCount() {
        MonitorFixture f;
        // With nobody to receive a preview there is no reason to read the contents, so the sync
        // takes over the count and sends no read.
        f.monitor->onPasteboardChange = nullptr;
        f.clipboard.simulateCopy(MonitorFixture::text("adopted"));
        f.monitor->syncAfterOwnWrite();
        QCOMPARE(f.monitor->lastChangeCount(), f.clipboard.count);
        QCOMPARE(f.clipboard.pendingReads(), std::size_t(0));
        // Starting afterwards must not bring the adopted copy back, since its count is already
        // known.
        f.monitor->start();
        f.poll();
        QVERIFY(f.store.items.get().empty());
    }
};

TANDLE_QTEST_MAIN(ClipboardMonitorTest);
#include "ClipboardMonitorTest.moc"
