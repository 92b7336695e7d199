/*
 * Follows the login entry from the widget's first show() to its removal through the menu, using
 * real files in a temporary folder. A WidgetAutostart names the entry's path and the program, and
 * the TandleWidget given it writes the entry when shown and deletes it when the menu action is
 * triggered. The quit callback is a plain counter, so a test can see whether removal went through
 * without ending the program. Quoting of the program path is checked apart from any window, on the
 * text from entryText().
 */
#include "WidgetRemovalTest.h"

#include "widget/TandleWidget.h"
#include "widget/WidgetAutostart.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace tandle::widget;

Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {

const WidgetClock utcClock{[] { return QDateTime::currentDateTimeUtc(); },
                           [] { return QTimeZone::utc(); }};

// A file that cannot be opened reads as empty, the same as an empty one; callers compare with text
// that is not empty, so a missing entry still fails.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void WidgetRemovalTest::showingWritesALoginEntryThatStartsTheWidget() {
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("widget.conf")), QSettings::IniFormat);
    // The folder does not exist yet: the widget makes it.
    WidgetAutostart autostart(dir.filePath(QStringLiteral("config/autostart")),
                              QStringLiteral("/usr/bin/tandle-widget"));
    TandleWidget widget(utcClock, settings, autostart, [] {});
    // Building the widget must leave the disk alone; the entry appears with show().
    QVERIFY(!autostart.exists());
    widget.show();
    QCOMPARE(autostart.filePath(),
             dir.filePath(QStringLiteral("config/autostart/tandle-widget.desktop")));
    const QByteArray entry = contents(autostart.filePath());
    QVERIFY(entry.startsWith("[Desktop Entry]\n"));
    // The line breaks on both sides pin a whole line: the Exec check below would fail on quotes or
    // arguments around the path.
    QVERIFY(entry.contains("\nType=Application\n"));
    QVERIFY(entry.contains("\nExec=/usr/bin/tandle-widget\n"));
    QVERIFY(entry.contains("\nX-GNOME-Autostart-enabled=true\n"));
}

void WidgetRemovalTest::anEntryAlreadyThereIsLeftAsItStands() {
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("widget.conf")), QSettings::IniFormat);
    WidgetAutostart autostart(dir.path(), QStringLiteral("/usr/bin/tandle-widget"));
    // Switched off in the desktop's startup settings.
    const QByteArray switchedOff = "[Desktop Entry]\nType=Application\nExec=/opt/tandle-widget\n"
                                   "Hidden=true\n";
    {
        // The block closes the file, so its content is on disk before the widget looks for it.
        QFile file(autostart.filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(switchedOff);
    }
    TandleWidget widget(utcClock, settings, autostart, [] {});
    widget.show();
    QCOMPARE(contents(autostart.filePath()), switchedOff);
}

void WidgetRemovalTest::entryQuotesTheProgramAsDesktopFilesRequire_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<std::optional<QByteArray>>("exec");
    QTest::newRow("plain path") << QStringLiteral("/usr/bin/tandle-widget")
                                << std::optional<QByteArray>("Exec=/usr/bin/tandle-widget\n");
    // The space calls for quotes, and the percent sign is doubled because a single one starts a
    // field code in an Exec line: 100% becomes 100%%.
    QTest::newRow("space and percent")
        << QStringLiteral("/home/ana/My Apps/100%/tandle-widget")
        << std::optional<QByteArray>("Exec=\"/home/ana/My Apps/100%%/tandle-widget\"\n");
    QTest::newRow("non-Latin folder")
        << QString::fromUtf8("/home/דנה/bin/tandle-widget")
        << std::optional<QByteArray>(
               QString::fromUtf8("Exec=/home/דנה/bin/tandle-widget\n").toUtf8());
    // A line break would end the Exec line early, so there is no entry text at all for such a
    // path, nor for an empty one.
    QTest::newRow("line break") << QStringLiteral("/tmp/a\nb") << std::optional<QByteArray>();
    QTest::newRow("empty") << QString() << std::optional<QByteArray>();
}

void WidgetRemovalTest::entryQuotesTheProgramAsDesktopFilesRequire() {
    QFETCH(QString, program);
    QFETCH(std::optional<QByteArray>, exec);
    const std::optional<QByteArray> text = WidgetAutostart::entryText(program);
    // Compared first, because a mismatch returns here and *exec below is then read only when it
    // holds a value.
    QCOMPARE(text.has_value(), exec.has_value());
    // The Exec line has to be the last of the entry; a key added after it would fail each row that
    // expects text.
    if (text)
        QVERIFY2(text->endsWith(*exec), text->constData());
}

void WidgetRemovalTest::removeWidgetFromTheMenuDropsTheEntryAndQuits() {
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("widget.conf")), QSettings::IniFormat);
    WidgetAutostart autostart(dir.path(), QStringLiteral("/usr/bin/tandle-widget"));
    int quits = 0;
    TandleWidget widget(utcClock, settings, autostart, [&] { ++quits; });
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget.view()));
    QVERIFY(autostart.exists());

    // A right click on the plant opens the menu.
    QWidget& view = widget.view();
    // sendEvent() delivers at once and does not take ownership, so the event can live on the
    // stack.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(40, 40),
                            view.mapToGlobal(QPoint(40, 40)));
    QApplication::sendEvent(&view, &event);
    QMenu& menu = widget.view().menu();
    QTRY_VERIFY(menu.isVisible());
    QStringList titles;
    for (QAction* action : menu.actions())
        titles << action->text();
    QCOMPARE(titles, QStringList{QStringLiteral("Remove Widget")});

    // The action does its work before trigger() returns, so the checks below need no waiting.
    menu.actions().front()->trigger();
    QVERIFY(!autostart.exists());
    QVERIFY(!view.isVisible());
    QCOMPARE(quits, 1);
}

void WidgetRemovalTest::removeWidgetWhoseEntryCannotBeDeletedSaysWhyAndStays() {
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("widget.conf")), QSettings::IniFormat);
    WidgetAutostart autostart(dir.filePath(QStringLiteral("autostart лето")),
                              QStringLiteral("/usr/bin/tandle-widget"));
    // A folder with something in it where the entry should be: no unlink takes it away.
    QVERIFY(QDir().mkpath(autostart.filePath()));
    // The file inside matters: an empty folder could still be taken away by a plain rmdir.
    QFile inside(autostart.filePath() + QStringLiteral("/kept"));
    QVERIFY(inside.open(QIODevice::WriteOnly));
    inside.close();
    int quits = 0;
    TandleWidget widget(utcClock, settings, autostart, [&] { ++quits; });
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget.view()));

    // The menu has its action without ever being opened. trigger() must also return while the
    // alert is up; an alert run in a blocking loop would hang the test here.
    widget.view().menu().actions().front()->trigger();
    QCOMPARE(quits, 0);
    QVERIFY(widget.view().isVisible());
    QVERIFY(autostart.exists());
    QMessageBox* alert = widget.removalAlert();
    QVERIFY(alert);
    QTRY_VERIFY(alert->isVisible());
    QCOMPARE(alert->parentWidget(), &widget.view());
    QCOMPARE(alert->windowTitle(), QStringLiteral("Remove Widget"));
    QVERIFY2(alert->informativeText().contains(autostart.filePath()),
             qPrintable(alert->informativeText()));
    // This is the system's wording for EISDIR, which Linux gives when unlink() meets a folder, so
    // the path alone does not satisfy the check.
    QVERIFY2(alert->informativeText().contains(QStringLiteral("Is a directory")),
             qPrintable(alert->informativeText()));
    alert->accept();
    // The alert may go away only once the event loop runs, so this polls removalAlert() and leaves
    // the old pointer alone.
    QTRY_VERIFY(!widget.removalAlert());
    QVERIFY(widget.view().isVisible());

    // Once the entry can go, the same choice removes the widget.
    QVERIFY(QDir(autostart.filePath()).removeRecursively());
    // The temporary QFile creates an empty file and closes it at the end of the statement, leaving
    // an entry that can be deleted.
    QVERIFY(QFile(autostart.filePath()).open(QIODevice::WriteOnly));
    widget.view().menu().actions().front()->trigger();
    QVERIFY(!autostart.exists());
    QVERIFY(!widget.view().isVisible());
    QCOMPARE(quits, 1);
}
