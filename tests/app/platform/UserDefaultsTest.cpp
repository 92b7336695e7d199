#include "tandle/platform/UserDefaults.h"
#include "support/QtTestRegistry.h"
#include "support/TempDir.h"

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
        QCOMPARE(defaults->integer("hotkeyKeyCode", 11), qint64(11));
        QVERIFY(!defaults->date("pauseRecordingUntil"));
    }

    void valuesSurviveReopeningTheFile() {
        test::TempDir dir;
        const QString path = QString::fromStdString((dir / "d.ini").string());
        {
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
        QCOMPARE(defaults->date("pauseRecordingUntil")->secondsSince1970, 1'800'000'000.25);
    }

    void unreadableFileIsMovedAsideAndTheDefaultsAreUsed_data() {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray random;
        quint32 state = 0x9E3779B9u;
        for (int i = 0; i < 4096; ++i) {
            state = state * 1664525u + 1013904223u;
            random.append(static_cast<char>(state >> 24));
        }
        QTest::newRow("random bytes") << random;
        QTest::newRow("NUL in text") << QByteArray("[General]\nappTheme=dark\0\x01\x02", 27);
        QTest::newRow("not UTF-8") << QByteArray("[General]\nappTheme=\xff\xfe\xc3\n");
    }

    void unreadableFileIsMovedAsideAndTheDefaultsAreUsed() {
        QFETCH(QByteArray, bytes);
        test::TempDir dir;
        const QString path = QString::fromStdString((dir / "d.ini").string());
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        auto defaults = UserDefaults::openFile(path);
        QVERIFY(defaults->setAsidePath().startsWith(path + ".unusable-"));
        QVERIFY(defaults->setAsideNotice().contains(defaults->setAsidePath()));
        QCOMPARE(defaults->string("appTheme", "system"), QString("system"));
        defaults->set("appTheme", "dark");
        defaults->sync();
        // The damaged bytes are kept whole beside the new file.
        QFile kept(defaults->setAsidePath());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes);
        QCOMPARE(UserDefaults::openFile(path)->string("appTheme"), QString("dark"));
    }

    void ownFileIsLeftInPlace() {
        test::TempDir dir;
        const QString path = QString::fromStdString((dir / "d.ini").string());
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
        QCOMPARE(spy.at(1).at(0).toString(), QString("appTheme"));
        QVERIFY(!defaults->contains("appTheme"));
    }
};

TANDLE_QTEST_GUILESS_MAIN(UserDefaultsTest);
#include "UserDefaultsTest.moc"
