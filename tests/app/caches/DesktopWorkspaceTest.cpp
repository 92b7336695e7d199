/*
 * Checks which URLs DesktopWorkspace hands to the desktop when it opens a link or shows a file.
 * For the whole run the handlers of QDesktopServices are replaced by an object that records URLs,
 * and the tests compare that record after each call. One workspace and one record serve all the
 * tests.
 */
#include "tandle/platform/DesktopWorkspace.h"

#include "tests/app/caches/TestFiles.h"
#include "tests/support/TempDir.h"

#include <QDesktopServices>
#include <QtTest>

using namespace tandle;
using test::pathOf;

// Receives what the workspace hands to the desktop's default handlers, so nothing is launched.
class OpenedURLs : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices finds this slot by its name and calls it with the URL, so the name and the
    // single QUrl parameter must stay as registered.
    void open(const QUrl& url) { urls.append(url); }
};

class DesktopWorkspaceTest : public QObject {
    Q_OBJECT

    OpenedURLs opened_;
    DesktopWorkspace workspace_{WorkspaceApplications({}, {}), IconTheme({}, {}, "hicolor")};

private slots:
    void initTestCase() {
        // No file manager answers on this bus, so revealing falls back to opening folders.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::setUrlHandler(scheme, &opened_, "open");
    }
    void cleanupTestCase() {
        // Handlers hold for the whole process and point at a member of this test, so they are
        // removed before it is destroyed.
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::unsetUrlHandler(scheme);
    }
    // Runs before each test function, since the record is shared and URLs of an earlier test would
    // spoil the comparison.
    void init() { opened_.urls.clear(); }

    void openURLGoesToTheDefaultHandler() {
        workspace_.openURL(QUrl("https://example.com/a?q=1"));
        QCOMPARE(opened_.urls, QList<QUrl>{QUrl("https://example.com/a?q=1")});
    }

    void withoutAFileManagerTheFolderOpensNeverTheFile() {
        test::TempDir dir;
        QVERIFY(
            test::writeFile(dir / "Документы/run-me.desktop", "[Desktop Entry]\nExec=rm -rf ~\n"));
        const QString folder = pathOf(dir / "Документы");
        workspace_.selectFile(folder + "/run-me.desktop", QString());
        // Waits with the event loop running, as the folder may open only after the attempt to
        // reach a file manager has failed.
        QTRY_COMPARE(opened_.urls, QList<QUrl>{QUrl::fromLocalFile(folder)});
    }

    void withARootFolderThatFolderOpens() {
        test::TempDir dir;
        const QString folder = pathOf(dir.path());
        // The file was never created; the second argument names the folder to open.
        workspace_.selectFile(folder + "/deleted.txt", folder);
        QTRY_COMPARE(opened_.urls, QList<QUrl>{QUrl::fromLocalFile(folder)});
    }

    void folderThatIsNotThereOpensNothing() {
        workspace_.selectFile("/nonexistent/folder/file.txt", QString());
        QVERIFY(opened_.urls.isEmpty());
    }
};

QTEST_MAIN(DesktopWorkspaceTest)
#include "DesktopWorkspaceTest.moc"
