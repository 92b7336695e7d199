/*
 * Checks the settings store on real INI files in temporary folders: typed reads with fallbacks,
 * values that survive reopening, and how openFile() treats files written by other hands. Damaged
 * bytes are moved aside and the store starts empty, while files with stray lines or no settings
 * stay in place. To prove that a value is on disk, a test writes through one object and reads
 * through another opened on the same path. Where a stored value is read with a fallback, the two
 * differ, so a lost setting shows.
 */
#include "tandle/platform/UserDefaults.h"
#include "support/QtTestRegistry.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace tandle;

class UserDefaultsTest : public QObject {
    Q_OBJECT
private slots:
    void typedReadsFallBackWhenAbsentOrWrongType() {
        test::TempDir dir;
        auto defaults = UserDefaults::openFile(QString::fromStdString((dir / "d.ini").string()));
        QCOMPARE(defaults->boolean("showTimestamps", true), true);
        QCOMPARE(defaults->string("displayStyle", "popover"), QString("popover"));
        defaults->set("hotkeyKeyCode", "not a number");
        // Text that is no number counts as absent: the caller's fallback 11 comes back, not the 0
        // of a failed conversion.
        QCOMPARE(defaults->integer("hotkeyKeyCode", 11), qint64(11));
        // Dates take no fallback; an absent one is an empty optional.
        QVERIFY(!defaults->date("pauseRecordingUntil"));
    }

    void valuesSurviveReopeningTheFile() {
        test::TempDir dir;
        const QString path = QString::fromStdString((dir / "d.ini").string());
        {
            // The inner scope destroys this object before the file is opened again, so the reads
            // below cannot be served by it.
            auto defaults = UserDefaults::openFile(path);
            defaults->set("animateMenuBarIcon", false);
            defaults->set("hotkeyModifiers", 256);
            defaults->set("pasteAllDelimiter", "\t");
            defaults->setDate("pauseRecordingUntil", Date{1'800'000'000.25});
        }
        auto defaults = UserDefaults::openFile(path);
        QCOMPARE(defaults->boolean("animateMenuBarIcon", true), false);
        QCOMPARE(defaults->integer("hotkeyModifiers", 0), qint64(256));
        QCOMPARE(defaults->string("pasteAllDelimiter", "\n"), QString("\t"));
        // QCOMPARE allows doubles a relative difference of about 1e-12, here roughly 0.002
        // seconds, so dropping the quarter second would still fail.
        QCOMPARE(defaults->date("pauseRecordingUntil")->secondsSince1970, 1'800'000'000.25);
    }

    void unreadableFileIsMovedAsideAndTheDefaultsAreUsed_data() {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray random;
        // The fixed starting state gives the same 4096 bytes on every run, so a failure can be
        // repeated. The top byte of each state is used because the low bits of such a generator
        // repeat after short periods.
        quint32 state = 0x9E3779B9u;
        for (int i = 0; i < 4096; ++i) {
            state = state * 1664525u + 1013904223u;
            random.append(static_cast<char>(state >> 24));
        }
        QTest::newRow("random bytes") << random;
        // The length is given because construction from a plain C string would stop at the
        // embedded NUL. It counts 10 bytes for the group line, 13 for the setting, the NUL, two
        // control bytes and the literal's own terminating NUL: 27.
        QTest::newRow("NUL in text") << QByteArray("[General]\nappTheme=dark\0\x01\x02", 27);
        // The bytes 0xff and 0xfe never occur in UTF-8, and 0xc3 opens a two-byte sequence that
        // the line break does not complete.
        QTest::newRow("not UTF-8") << QByteArray("[General]\nappTheme=\xff\xfe\xc3\n");
    }

    void unreadableFileIsMovedAsideAndTheDefaultsAreUsed() {
        QFETCH(QByteArray, bytes);
        test::TempDir dir;
        const QString path = QString::fromStdString((dir / "d.ini").string());
        {
            // The file is closed at the end of this scope, so all bytes are written before
            // openFile() looks at them.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        auto defaults = UserDefaults::openFile(path);
        QVERIFY(defaults->setAsidePath().startsWith(path + ".unusable-"));
        QVERIFY(defaults->setAsideNotice().contains(defaults->setAsidePath()));
        // Nothing is salvaged from a damaged file: the row with the NUL does contain
        // appTheme=dark, yet the fallback is returned.
        QCOMPARE(defaults->string("appTheme", "system"), QString("system"));
        defaults->set("appTheme", "dark");
        // The last check opens the same path while this object is still alive, so the new value
        // has to be on disk by then.
        defaults->sync();
        // The damaged bytes are kept whole beside the new file.
        QFile kept(defaults->setAsidePath());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes);
        QCOMPARE(UserDefaults::openFile(path)->string("appTheme"), QString("dark"));
    }

    // The README sends users to this file: a line of their own among our settings must not
    // cost them the shortcut, the excluded applications and the presentation.
    void handEditedFileKeepsEverySetting_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("hash comment") << QByteArray("# the spotlight, as the README says");
        // This names a real key but sets nothing; the valid displayStyle line is inserted right
        // after it and must be the one that counts.
        QTest::newRow("line without equals sign") << QByteArray("displayStyle spotlight");
        QTest::newRow("semicolon comment") << QByteArray("; ein Kommentar · تعليق");
    }
    void handEditedFileKeepsEverySetting() {
        QFETCH(QByteArray, line);
        test::TempDir dir;
        const QString path = QString::fromStdString((dir / "d.ini").string());
        // The quotes and brackets of the JSON make this value depend on correct escaping in the
        // INI file, both on the first write and on the rewrite.
        const QString excluded = QStringLiteral(R"([{"id":"org.keepassxc.KeePassXC"}])");
        {
            auto defaults = UserDefaults::openFile(path);
            defaults->set("hotkeyKeyCode", 9);
            defaults->set("hotkeyModifiers", 2304);
            defaults->set("excludedAppsJSON", excluded);
        }
        QByteArray text;
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            text = file.readAll();
        }
        QVERIFY(text.startsWith("[General]\n"));
        // The stray line goes directly below the group header, ahead of the stored settings. A
        // reader that gave up at it would lose them all, and hotkeyKeyCode would read as the
        // fallback 11, not 9.
        text.insert(int(qstrlen("[General]\n")), line + "\ndisplayStyle=spotlight\n");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text);
        }

        auto defaults = UserDefaults::openFile(path);
        QVERIFY2(defaults->setAsidePath().isEmpty(), qPrintable(defaults->setAsidePath()));
        QVERIFY(defaults->setAsideNotice().isEmpty());
        QCOMPARE(defaults->string("displayStyle", "popover"), QString("spotlight"));
        QCOMPARE(defaults->integer("hotkeyKeyCode", 11), qint64(9));
        QCOMPARE(defaults->integer("hotkeyModifiers", 256), qint64(2304));
        QCOMPARE(defaults->string("excludedAppsJSON"), excluded);
        // Written back while it runs, the file still holds them all.
        defaults->set("appTheme", "dark");
        defaults->sync();
        // Destroying the object first leaves the file as the one source for the reopened store.
        defaults.reset();
        auto reopened = UserDefaults::openFile(path);
        QCOMPARE(reopened->string("displayStyle"), QString("spotlight"));
        QCOMPARE(reopened->string("excludedAppsJSON"), excluded);
        QCOMPARE(reopened->string("appTheme"), QString("dark"));
        // Looks in the folder itself, so a copy set aside at any of the opens above is found even
        // if the object at hand does not report it.
        const QStringList setAside =
            QDir(QString::fromStdString(dir.path().string())).entryList({"d.ini.unusable-*"});
        QVERIFY2(setAside.isEmpty(), qPrintable(setAside.join(' ')));
    }

    // Qt reports a format error for such a file, yet it holds no setting to lose: it is an
    // empty settings file, not a damaged one.
    void fileWithoutSettingsReadsAsEmptyAndStays_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("hash comments")
            << QByteArray("# my settings · мои настройки\n# the spotlight one day\n");
        QTest::newRow("semicolon comment") << QByteArray("; nothing set yet\n");
        QTest::newRow("lines without equals sign")
            << QByteArray("Dear diary,\ntoday I copied a lot.\n# and pasted it all\n");
        QTest::newRow("group with a comment only") << QByteArray("[General]\n# later\n");
        QTest::newRow("empty") << QByteArray();
    }
    void fileWithoutSettingsReadsAsEmptyAndStays() {
        QFETCH(QByteArray, text);
        test::TempDir dir;
        const QString path = QString::fromStdString((dir / "d.ini").string());
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        auto defaults = UserDefaults::openFile(path);
        QVERIFY2(defaults->setAsidePath().isEmpty(), qPrintable(defaults->setAsidePath()));
        QVERIFY(defaults->setAsideNotice().isEmpty());
        QCOMPARE(defaults->string("displayStyle", "popover"), QString("popover"));
        // The store must also be writable after such a file. Only the new setting is checked; what
        // becomes of the user's comment lines is not.
        defaults->set("appTheme", "dark");
        defaults->sync();
        QCOMPARE(UserDefaults::openFile(path)->string("appTheme"), QString("dark"));
        const QStringList setAside =
            QDir(QString::fromStdString(dir.path().string())).entryList({"d.ini.unusable-*"});
        QVERIFY2(setAside.isEmpty(), qPrintable(setAside.join(' ')));
    }

    void ownFileIsLeftInPlace() {
        test::TempDir dir;
        const QString path = QString::fromStdString((dir / "d.ini").string());
        // The temporary object dies at the end of this statement and sync() is not called, so the
        // value must have reached the file by the time it is destroyed.
        UserDefaults::openFile(path)->set("pasteAllDelimiter", "Привет 😀");
        auto defaults = UserDefaults::openFile(path);
        QVERIFY(defaults->setAsidePath().isEmpty());
        QCOMPARE(defaults->string("pasteAllDelimiter"), QString("Привет 😀"));
    }

    void everyWriteAndRemovalIsAnnounced() {
        test::TempDir dir;
        auto defaults = UserDefaults::openFile(QString::fromStdString((dir / "d.ini").string()));
        QSignalSpy spy(defaults.get(), &UserDefaults::changed);
        defaults->set("appTheme", "systemClassic");
        defaults->remove("appTheme");
        QCOMPARE(spy.count(), 2);
        // The signal's first argument is the key. Entry 1 is the removal, entry 0 the write before
        // it.
        QCOMPARE(spy.at(1).at(0).toString(), QString("appTheme"));
        QVERIFY(!defaults->contains("appTheme"));
    }
};

TANDLE_QTEST_GUILESS_MAIN(UserDefaultsTest);
#include "UserDefaultsTest.moc"
