#include "tandle/platform/UserDefaults.h"
#include "support/QtTestRegistry.h"
#include "support/TempDir.h"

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
