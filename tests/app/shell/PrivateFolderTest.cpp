/*
 * Checks on a real file system which folders PrivateFolder accepts. at() is given an exact path
 * and either makes or accepts a folder closed to others, or returns an empty path with the reason.
 * forUser() chooses the place from XDG_RUNTIME_DIR and falls back to a folder under TMPDIR. The
 * rows for another user's folder call chown, which on Linux needs root privileges.
 */
#include "tandle/shell/PrivateFolder.h"
#include "support/QtTestRegistry.h"
#include "support/TempDir.h"

#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>

using namespace tandle;

namespace {

// An environment variable set (or unset) for the life of the object.
class ScopedVariable {
public:
    // The old state is read in the initialisers, before the body changes the variable. Only the
    // pointer to the name is kept, so pass a literal or something that outlives the object.
    ScopedVariable(const char* name, const std::optional<std::string>& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        if (value)
            qputenv(name, QByteArray::fromStdString(*value));
        else
            qunsetenv(name);
    }
    // Also runs when a failed check returns early from the test. had_ keeps a variable that was
    // empty apart from one that was not set.
    ~ScopedVariable() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    // A copy would restore the variable a second time, perhaps over a newer value.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// A uid no user of the test machine has.
constexpr uid_t anotherUser = 4242;

// Uses lstat, so a symbolic link is described itself and not its target. If the call fails the
// result stays all zero, which is no folder and fails the S_ISDIR check.
struct stat attributesOf(const std::filesystem::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info;
}

} // namespace

// Where the program keeps what lives outside its data folder: a folder nobody else can have
// chosen for it or can enter.
class PrivateFolderTest : public QObject {
    Q_OBJECT
private slots:
    void missingFolderIsMadeForTheUserAlone() {
        test::TempDir dir;
        const auto folder = PrivateFolder::at(dir / "tandle-0");
        QVERIFY2(folder.usable(), folder.problem.c_str());
        QCOMPARE(folder.path, dir / "tandle-0");
        const auto info = attributesOf(folder.path);
        QVERIFY(S_ISDIR(info.st_mode));
        QCOMPARE(info.st_uid, ::getuid());
        // The mask keeps the set-id and sticky bits as well as the permissions, so none of these
        // may be set either.
        QCOMPARE(info.st_mode & 07777, mode_t(0700));
        // Found again by the next start.
        QCOMPARE(PrivateFolder::at(dir / "tandle-0").path, folder.path);
    }

    // Made in advance under the name the program will use, by someone who wants its requests
    // or wants it not to start: never used, never followed.
    void folderSomeoneElseCouldHaveChosenIsRefused_data() {
        // `standing` selects what is placed at the path; `why` is the exact end of the expected
        // message.
        QTest::addColumn<QString>("standing");
        QTest::addColumn<QString>("why");
        QTest::newRow("symbolic link to a private folder") << "link"
                                                           << "is a symbolic link";
        QTest::newRow("dangling symbolic link") << "dangling"
                                                << "is a symbolic link";
        QTest::newRow("open to others") << "open"
                                        << "can be entered by other users (mode 0755)";
        QTest::newRow("another user's") << "foreign"
                                        << "belongs to user 4242";
        QTest::newRow("a file") << "file"
                                << "is not a folder";
    }
    void folderSomeoneElseCouldHaveChosenIsRefused() {
        QFETCH(QString, standing);
        QFETCH(QString, why);
        test::TempDir dir;
        const auto name = dir / "tandle-0";
        // The link's target is a folder that would pass by itself: the user's own, with mode 0700.
        // The refusal can therefore only be due to the link.
        const auto bait = dir / "bait";
        std::filesystem::create_directory(bait);
        std::filesystem::permissions(bait, std::filesystem::perms::owner_all);
        if (standing == "link") {
            std::filesystem::create_directory_symlink(bait, name);
        } else if (standing == "dangling") {
            std::filesystem::create_directory_symlink(dir / "not yet", name);
        } else if (standing == "open") {
            std::filesystem::create_directory(name);
            // Set explicitly, because the mode of a newly made folder depends on the umask. Mode
            // 0755 lets group and others read and enter.
            std::filesystem::permissions(name, std::filesystem::perms(0755));
        } else if (standing == "foreign") {
            std::filesystem::create_directory(name);
            // The mode is right, so the owner is all that is wrong in this row.
            std::filesystem::permissions(name, std::filesystem::perms::owner_all);
            QCOMPARE(::chown(name.c_str(), anotherUser, anotherUser), 0);
        } else {
            std::ofstream(name) << "in the way";
        }

        const auto folder = PrivateFolder::at(name);
        QVERIFY(!folder.usable());
        QVERIFY(folder.path.empty());
        QCOMPARE(QString::fromStdString(folder.problem),
                 QString::fromStdString(name.string()) + " " + why);
        // Nothing was put in the link's target, and for the dangling link the missing target was
        // not created through it.
        QVERIFY(std::filesystem::is_empty(bait));
        QVERIFY(!std::filesystem::exists(dir / "not yet"));
    }

    void runtimeFolderIsUsedOnlyWhenItIsPrivate_data() {
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<bool>("used");
        // `used` tells whether the runtime folder is taken; in the other rows the folder under
        // TMPDIR is expected.
        QTest::newRow("private") << "private" << true;
        QTest::newRow("unset") << "unset" << false;
        QTest::newRow("relative") << "relative" << false;
        QTest::newRow("missing") << "missing" << false;
        QTest::newRow("open to others") << "open" << false;
        QTest::newRow("another user's") << "foreign" << false;
    }
    void runtimeFolderIsUsedOnlyWhenItIsPrivate() {
        QFETCH(QString, runtime);
        QFETCH(bool, used);
        test::TempDir dir;
        const auto run = dir / "run";
        std::filesystem::create_directories(dir / "tmp");
        // The default is the absolute path; the unset and relative rows replace it. In both of
        // those the private folder is still made, so only the variable can cause the fallback.
        std::optional<std::string> value = run.string();
        if (runtime == "unset")
            value.reset();
        else if (runtime == "relative")
            value = "run";
        if (runtime != "missing") {
            std::filesystem::create_directory(run);
            std::filesystem::permissions(run, runtime == "open"
                                                  ? std::filesystem::perms(0755)
                                                  : std::filesystem::perms::owner_all);
            if (runtime == "foreign")
                QCOMPARE(::chown(run.c_str(), anotherUser, anotherUser), 0);
        }
        // Both variables are put back when the test returns, including after a failed check.
        ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", value);
        // Points the fallback into the test's own folder, away from the temporary folder shared by
        // all users.
        ScopedVariable temporaryVariable("TMPDIR", (dir / "tmp").string());

        const auto folder = PrivateFolder::forUser();
        // A rejected runtime folder is no failure: each row must end with a usable folder.
        QVERIFY2(folder.usable(), folder.problem.c_str());
        // In the runtime folder the name is plain \"tandle\". Under TMPDIR the user's id is added,
        // so uid 1000 gets tmp/tandle-1000 and users do not collide.
        QCOMPARE(folder.path,
                 used ? run / "tandle" : dir / "tmp" / ("tandle-" + std::to_string(::getuid())));
        QCOMPARE(attributesOf(folder.path).st_mode & 07777, mode_t(0700));
    }
};

// These tests show no windows, so the variant without a GUI application is enough.
TANDLE_QTEST_GUILESS_MAIN(PrivateFolderTest);
#include "PrivateFolderTest.moc"
