#include "support/QtTestRegistry.h"
#include "tandle/system/ClipboardMonitor.h"

#include "../../app/monitor/TestImages.h"
#include "../platform/X11TestClient.h"
#include "../platform/X11TestMain.h"
#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"
#include "core/support/ManualExecutor.h"
#include "support/SettingsFixture.h"
#include "tandle/platform/DefaultsKeys.h"
#include "tandle/platform/FrontmostApplicationX11.h"
#include "tandle/platform/QtExecutor.h"
#include "tandle/platform/RunningApplicationsX11.h"
#include "tandle/platform/X11Clipboard.h"
#include "tandle/settings/ExcludedApplications.h"
#include "tandle/toast/ToastPresenter.h"

#include <QApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include <sched.h>

using namespace tandle;

Q_DECLARE_METATYPE(tandle::ItemKind)

namespace {

constexpr int waitMs = 10000;

} // namespace

// The monitor with every real part on a private X server: our clipboard and frontmost
// application, a history store in a temp folder, the Qt event loop as executor. Other
// applications are separate processes: xclip, and a helper that offers several targets.
class ClipboardMonitorX11Test : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TempDir> dir_;
    std::unique_ptr<UserDefaults> defaults_;
    std::unique_ptr<QtExecutor> executor_;
    std::unique_ptr<HistoryStore> store_;
    std::unique_ptr<X11Clipboard> clipboard_;
    std::unique_ptr<FrontmostApplicationX11> frontmost_;
    std::unique_ptr<ToastPresenter> toasts_;
    std::unique_ptr<ClipboardMonitor> monitor_;
    std::vector<PasteboardPreview> previews_;
    std::vector<std::unique_ptr<QProcess>> others_;
    QObject context_;

    // Another application takes the clipboard with these targets; true once it owns it.
    bool otherCopies(const QStringList& args) {
        auto owner = std::make_unique<QProcess>();
        owner->start(TANDLE_CLIPBOARD_OWNER, args);
        const bool ready = owner->waitForReadyRead(waitMs) && owner->readLine().startsWith("ready");
        others_.push_back(std::move(owner));
        return ready;
    }
    bool xclipCopies(const QByteArray& text) {
        QProcess xclip;
        xclip.start("xclip", {"-selection", "clipboard", "-i"});
        xclip.write(text);
        xclip.closeWriteChannel();
        // xclip forks a child that serves the selection; the parent returns once it is owned.
        return xclip.waitForFinished(waitMs) && xclip.exitCode() == 0;
    }
    QString writeFile(const char* name, const QByteArray& bytes) {
        const auto path = (*dir_ / name).string();
        std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
        return QString::fromStdString(path);
    }
    std::size_t recorded() const { return store_->items.get().size(); }
    // A plain copy that is recorded: once it is, every copy before it has been examined.
    bool sentinelRecorded(std::size_t before) {
        if (!otherCopies({"--offer", "UTF8_STRING", "sentinel"}))
            return false;
        return QTest::qWaitFor([&] { return recorded() == before + 1; }, waitMs) &&
               store_->items.get().front().text == std::optional<std::string>("sentinel");
    }

private slots:
    void init() {
        dir_ = std::make_unique<test::TempDir>();
        defaults_ = test::openSettings(*dir_);
        executor_ = std::make_unique<QtExecutor>(&context_);
        store_ = std::make_unique<HistoryStore>(*dir_ / "history", HistoryStore::noLimit,
                                                *executor_, SystemClock::shared());
        store_->load();
        clipboard_ = std::make_unique<X11Clipboard>();
        frontmost_ =
            std::make_unique<FrontmostApplicationX11>(DesktopEntries(QStringList{}, QString()));
        toasts_ = std::make_unique<ToastPresenter>(*executor_);
        previews_.clear();
    }
    void startMonitor() {
        monitor_ = std::make_unique<ClipboardMonitor>(*store_, *clipboard_, *frontmost_, *defaults_,
                                                      *toasts_, *executor_, SystemClock::shared());
        monitor_->onPasteboardChange = [this](const PasteboardPreview& p) {
            previews_.push_back(p);
        };
        monitor_->start();
    }
    void cleanup() {
        monitor_.reset();
        for (auto& other : others_) {
            other->kill();
            other->waitForFinished();
        }
        others_.clear();
        toasts_.reset();
        clipboard_.reset();
        store_.reset();
        QTest::qWait(0); // lets posted steps of the old store find it gone
    }

    void copyByAnotherClientIsRecordedOnceWithItsKind_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<ItemKind>("kind");
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("detail"); // text, pixel size or first path
        QTest::newRow("text") << QStringList{"--offer", "UTF8_STRING", "Grüße · مرحبا · 🌱"}
                              << ItemKind::text << 1 << "Grüße · مرحبا · 🌱";
        QTest::newRow("png beside text")
            << QStringList{"--offer-file", "image/png", "@png", "--offer", "UTF8_STRING", "pic"}
            << ItemKind::image << 1 << "24×12";
        QTest::newRow("tiff") << QStringList{"--offer-file", "image/tiff", "@tiff"}
                              << ItemKind::image << 1 << "30×20";
        QTest::newRow("file list")
            << QStringList{"--offer", "text/uri-list", "file:///tmp/a%20b.txt\r\nfile:///tmp/c.txt",
                           "--offer", "UTF8_STRING",   "a b.txt c.txt"}
            << ItemKind::file << 2 << "/tmp/a b.txt";
    }
    void copyByAnotherClientIsRecordedOnceWithItsKind() {
        QFETCH(QStringList, args);
        QFETCH(ItemKind, kind);
        QFETCH(int, records);
        QFETCH(QString, detail);
        args.replaceInStrings("@png", writeFile("c.png", test::encodedImage(24, 12, "png")));
        args.replaceInStrings("@tiff", writeFile("c.tiff", test::encodedImage(30, 20, "tiff")));
        startMonitor();
        QVERIFY(otherCopies(args));
        QTRY_COMPARE_WITH_TIMEOUT(int(recorded()), records, waitMs);
        const ClipboardItem oldest = store_->items.get().back();
        QCOMPARE(oldest.kind, kind);
        const std::string value = kind == ItemKind::text    ? oldest.text.value_or("")
                                  : kind == ItemKind::image ? oldest.imagePixelSize.value_or("")
                                                            : oldest.filePath.value_or("");
        QCOMPARE(QString::fromStdString(value), detail);
        QVERIFY(sentinelRecorded(records));
    }

    void xclipCopyIsRecorded() {
        startMonitor();
        QVERIFY(xclipCopies("copied with xclip"));
        QTRY_COMPARE_WITH_TIMEOUT(int(recorded()), 1, waitMs);
        QCOMPARE(store_->items.get().front().text, std::optional<std::string>("copied with xclip"));
    }

    void contentsPresentAtLaunchAreNotRecorded() {
        QVERIFY(otherCopies({"--offer", "UTF8_STRING", "there before us"}));
        QTRY_VERIFY_WITH_TIMEOUT(!clipboard_->ownsClipboard() && clipboard_->changeCount() > 0,
                                 waitMs);
        startMonitor();
        QVERIFY(sentinelRecorded(0));
    }

    void ownWriteIsNeverRecorded() {
        startMonitor();
        ClipboardItem item;
        item.kind = ItemKind::text;
        item.text = "written by us";
        monitor_->copyItem(item, *store_, std::nullopt, false);
        QTRY_COMPARE_WITH_TIMEOUT(int(previews_.size()), 1, waitMs);
        QCOMPARE(previews_.front(), PasteboardPreview::makeText("written by us"));
        QVERIFY(sentinelRecorded(0));
    }

    void markersAndThePasswordManagerHintAreNeverRecorded_data() {
        QTest::addColumn<QString>("marker");
        QTest::newRow("password-manager hint") << "x-kde-passwordManagerHint";
        QTest::newRow("concealed") << "org.nspasteboard.ConcealedType";
        QTest::newRow("transient") << "org.nspasteboard.TransientType";
    }
    void markersAndThePasswordManagerHintAreNeverRecorded() {
        QFETCH(QString, marker);
        startMonitor();
        QVERIFY(otherCopies({"--offer", "UTF8_STRING", "hunter2", "--offer", marker, "secret"}));
        QTRY_COMPARE_WITH_TIMEOUT(int(previews_.size()), 1, waitMs);
        QCOMPARE(previews_.front(), PasteboardPreview::other());
        QVERIFY(sentinelRecorded(0));
    }

    void excludedApplicationInFrontRecordsNothing() {
        test::X11TestClient other;
        const auto window = other.createWindow();
        other.setWmClass(window, "vault", "org.example.Vault");
        other.setActive(window);
        defaults_->set(defaults::excludedAppsJSON,
                       R"([{"bundleIdentifier":"org.example.Vault","name":"Vault"}])");
        startMonitor();
        QVERIFY(otherCopies({"--offer", "UTF8_STRING", "from the vault"}));
        QTRY_COMPARE_WITH_TIMEOUT(int(previews_.size()), 1, waitMs);
        QCOMPARE(previews_.front(), PasteboardPreview::makeText("from the vault"));
        defaults_->set(defaults::excludedAppsJSON, QStringLiteral("[]"));
        QVERIFY(sentinelRecorded(0));
        QCOMPARE(store_->items.get().front().sourceBundleID,
                 std::optional<std::string>("org.example.Vault"));
        other.clearActive();
    }

    void applicationAddedInTheSettingsIsNotRecorded_data() {
        QTest::addColumn<QString>("before");
        QTest::newRow("nothing stored") << QString();
        QTest::newRow("older plain identifiers") << R"(["org.example.Older"])";
    }
    void applicationAddedInTheSettingsIsNotRecorded() {
        QFETCH(QString, before);
        if (!before.isEmpty())
            defaults_->set(defaults::excludedAppsJSON, before);
        test::X11TestClient other;
        const auto window = other.createWindow();
        other.setWmClass(window, "vault", "org.example.Vault");
        other.setClientList({window});
        other.setActive(window);
        // The settings offer the application on screen and store it as they read it.
        PrivacyServices services;
        services.runningApplications =
            std::make_shared<RunningApplicationsX11>(DesktopEntries(QStringList{}, QString()));
        ExcludedApplications apps(*defaults_, services);
        const auto offered = apps.runningAppsMenu();
        QCOMPARE(offered.size(), 1);
        apps.add(QString::fromStdString(offered.front().bundleIdentifier),
                 QString::fromStdString(offered.front().name));
        const auto stored =
            ExcludedAppsList::decode(defaults_->string(defaults::excludedAppsJSON).toStdString());
        QVERIFY(stored.contains("org.example.Vault"));
        QCOMPARE(stored.contains("org.example.Older"), !before.isEmpty());

        startMonitor();
        QVERIFY(otherCopies({"--offer", "UTF8_STRING", "from the vault"}));
        QTRY_COMPARE_WITH_TIMEOUT(int(previews_.size()), 1, waitMs);
        apps.remove(QStringLiteral("org.example.Vault"));
        QVERIFY(sentinelRecorded(0));
        QCOMPARE(store_->items.get().front().sourceBundleID,
                 std::optional<std::string>("org.example.Vault"));
        other.clearActive();
        other.setClientList({});
    }

    void pausedRecordingRecordsNothing() {
        defaults_->setDate(defaults::pauseRecordingUntil,
                           SystemClock::shared().now().addingSeconds(3600));
        startMonitor();
        QVERIFY(otherCopies({"--offer", "UTF8_STRING", "while paused"}));
        QTRY_COMPARE_WITH_TIMEOUT(int(previews_.size()), 1, waitMs);
        QCOMPARE(previews_.front(), PasteboardPreview::makeText("while paused"));
        defaults_->remove(defaults::pauseRecordingUntil);
        QVERIFY(sentinelRecorded(0));
    }

    void ownerThatNeverAnswersDoesNotStopThePolling() {
        startMonitor();
        bool loopTurned = false;
        QVERIFY(otherCopies({"--offer", "UTF8_STRING", "hung", "--ignore", "TARGETS"}));
        // Well inside the read's deadline: the event loop must keep running meanwhile.
        QTimer::singleShot(200, [&] { loopTurned = previews_.empty(); });
        QTRY_COMPARE_WITH_TIMEOUT(int(previews_.size()), 1, waitMs);
        QVERIFY(loopTurned);
        QCOMPARE(previews_.front(), PasteboardPreview::other());
        QVERIFY(sentinelRecorded(0));
    }

    // The server's ownership notices start an examination of each copy and wake the poll. The
    // monitor runs on a manual executor here, so the test decides when its steps run and when
    // half a second has passed: each copy is recorded with no time passing at all.
    void noticesExamineEachCopyAndThePollRestsAfterwards() {
        QVERIFY(clipboard_->reportsChanges());
        ManualExecutor timer;
        monitor_ = std::make_unique<ClipboardMonitor>(*store_, *clipboard_, *frontmost_, *defaults_,
                                                      *toasts_, timer, SystemClock::shared());
        monitor_->start();
        QVERIFY(!monitor_->isPolling());
        QCOMPARE(timer.pendingDelayed(), std::size_t(0));

        const char* const copies[] = {"one", "two", "три"};
        for (std::size_t i = 0; i < std::size(copies); ++i) {
            QVERIFY(otherCopies({"--offer", "UTF8_STRING", copies[i]}));
            QVERIFY(QTest::qWaitFor(
                [&] {
                    timer.drain();
                    return recorded() == i + 1;
                },
                waitMs));
            QCOMPARE(store_->items.get().front().text, std::optional<std::string>(copies[i]));
        }
        QVERIFY(monitor_->isPolling());
        QCOMPARE(timer.now(), 0.0);

        // Quiet looks, then rest: an idle hour schedules nothing.
        for (int i = 0; i < ClipboardMonitor::quietPollsBeforeRest; ++i) {
            timer.advance(ClipboardMonitor::pollInterval);
            QTest::qWait(0);
        }
        QVERIFY(!monitor_->isPolling());
        timer.advance(3600);
        QCOMPARE(timer.pendingDelayed(), std::size_t(0));

        QVERIFY(xclipCopies("after a long idle · 🌙"));
        QVERIFY(QTest::qWaitFor(
            [&] {
                timer.drain();
                return recorded() == 4;
            },
            waitMs));
        QCOMPARE(store_->items.get().front().text,
                 std::optional<std::string>("after a long idle · 🌙"));
        monitor_.reset(); // before the manual executor it schedules on
    }

    // While the main thread is held (as while it makes a large copy's row), other applications
    // copy in turn, each copy replaced by the next: every one is read while it is on the
    // clipboard, and each gets its row, in order, once the main thread is free.
    void everyCopyIsReadWhileTheMainThreadIsBusy() {
        startMonitor();
        const QStringList texts{"first · 一", "second · اثنان", "third · 三", "fourth · 四"};
        QStringList readMeanwhile;
        for (const QString& text : texts) {
            auto owner = std::make_unique<QProcess>();
            owner->start(TANDLE_CLIPBOARD_OWNER, {"--report", "--offer", "UTF8_STRING", text});
            // Waits that handle none of our events: the main thread stays held.
            QByteArray said;
            while (!said.contains("sent UTF8_STRING") && owner->waitForReadyRead(3000))
                said += owner->readAllStandardOutput();
            if (said.contains("sent UTF8_STRING"))
                readMeanwhile << text;
            others_.push_back(std::move(owner));
        }
        QCOMPARE(readMeanwhile, texts);
        QVERIFY(sentinelRecorded(std::size_t(texts.size())));
        QStringList recordedTexts;
        for (const ClipboardItem& item : store_->items.get())
            recordedTexts.prepend(QString::fromStdString(item.text.value_or("")));
        QCOMPARE(recordedTexts, texts + QStringList{"sentinel"});
    }

    // Right after a large copy is read, while it is still being handled, other applications
    // copy in turn, a tenth of a second apart, each quitting as the next takes the clipboard (as
    // xclip does): each is read before its owner has gone, and every one gets its row. On one
    // processor, where nothing may wait for the large copy's reading to end.
    void copiesRightAfterALargeOneAreEachRecorded() {
        cpu_set_t all;
        QCOMPARE(sched_getaffinity(0, sizeof all, &all), 0);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &one);
                break;
            }
        // Threads and processes started from now on inherit it.
        QCOMPARE(sched_setaffinity(0, sizeof one, &one), 0);
        const auto restore = qScopeGuard([&] { sched_setaffinity(0, sizeof all, &all); });
        clipboard_ = std::make_unique<X11Clipboard>();
        startMonitor();

        QByteArray large;
        for (int line = 0; large.size() < 20 * 1024 * 1024; ++line)
            large += "line " + QByteArray::number(line) + " of a large copy · строка\n";
        const QString largePath = writeFile("large.txt", large);
        auto owner = std::make_unique<QProcess>();
        owner->start(TANDLE_CLIPBOARD_OWNER,
                     {"--report", "--chunk", "262144", "--offer-file", "UTF8_STRING", largePath});
        // One processor, shared with a busy machine: starting may take a while.
        QVERIFY(owner->waitForReadyRead(60000) && owner->readLine().startsWith("ready"));
        others_.push_back(std::move(owner));
        QByteArray said;
        QVERIFY(QTest::qWaitFor(
            [&] {
                said += others_.back()->readAllStandardOutput();
                return said.contains("sent UTF8_STRING");
            },
            60000));
        const QStringList texts{"next · 1", "next · 2", "next · 3", "next · 4", "next · 5"};
        for (const QString& text : texts) {
            QVERIFY(xclipCopies(text.toUtf8()));
            QTest::qWait(100);
        }
        // The large copy's row may take a while on one processor; the sentinel's comes after.
        QVERIFY(otherCopies({"--offer", "UTF8_STRING", "sentinel"}));
        QVERIFY(
            QTest::qWaitFor([&] { return recorded() == std::size_t(texts.size()) + 2; }, 120000));
        QCOMPARE(store_->items.get().front().text, std::optional<std::string>("sentinel"));
        QStringList recordedTexts;
        for (const ClipboardItem& item : store_->items.get())
            if (item.text && item.text->size() < 100)
                recordedTexts.prepend(QString::fromStdString(*item.text));
        QCOMPARE(recordedTexts, texts + QStringList{"sentinel"});
    }

    // The owner says each time it hands its text over: the notice's examination reads it, and
    // the poll, which looks until it rests, never asks again.
    void copyReadOnItsNoticeIsNotReadAgainByThePoll() {
        startMonitor();
        QVERIFY(otherCopies({"--report", "--offer", "UTF8_STRING", "read once · 一度"}));
        QTRY_COMPARE_WITH_TIMEOUT(int(recorded()), 1, waitMs);
        // The poll woken by the notice rests only after several looks that found nothing new.
        QTRY_VERIFY_WITH_TIMEOUT(!monitor_->isPolling(), waitMs);
        const QByteArray said = others_.back()->readAll();
        QCOMPARE(said.count("sent UTF8_STRING"), 1);
        QCOMPARE(int(recorded()), 1);
    }
};

static int runClipboardMonitorX11Test(int argc, char** argv) {
    return tandle::test::runUnderXvfb<QApplication, ClipboardMonitorX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(ClipboardMonitorX11Test, runClipboardMonitorX11Test);

#include "ClipboardMonitorX11Test.moc"
