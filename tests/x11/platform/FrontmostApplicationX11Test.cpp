/*
 * Checks how FrontmostApplicationX11 turns the active window of a private X server into an
 * application id, a name and a window. One X client, other_, stands in for both the other
 * applications and the window manager: a test creates windows, sets their properties, marks one
 * active and then reads current(). Ids and names are compared with desktop entries that
 * initTestCase writes to a temporary folder before the tests run. The active window outlives a
 * test on the shared server, so each test sets or clears it before reading.
 */
#include "tandle/platform/FrontmostApplicationX11.h"
#include "X11TestMain.h"
#include "support/QtTestRegistry.h"

#include "X11TestClient.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace tandle;

// Makes the optional a Qt metatype, which lets it be a data column and be read back by QFETCH.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Creates the parent folders first: section() drops the part after the last slash, so
// ".../vendor/sketch.desktop" needs ".../vendor". A failed QVERIFY returns from this helper only,
// and the caller goes on. The text reaches the disk when f is closed on return.
void writeFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(path.section('/', 0, -2));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

class FrontmostApplicationX11Test : public QObject {
    Q_OBJECT
    test::TempDir dir_;
    // Root of the written entries, filled in by initTestCase; tests pass data_ + "/share" as the
    // data folder.
    QString data_;
    test::X11TestClient other_;

private slots:
    void initTestCase() {
        data_ = QString::fromStdString(dir_.path().string());
        writeFile(data_ + "/share/applications/org.example.Notes.desktop",
                  "[Desktop Entry]\nType=Application\nName=Notes\nName[el]=Σημειώσεις\n");
        writeFile(data_ + "/share/applications/org.kde.writer.desktop",
                  "[Desktop Entry]\nType=Application\nName=Writer\n");
        writeFile(data_ + "/share/applications/vendor/sketch.desktop",
                  "[Desktop Entry]\nType=Application\nName=Sketch Pad\n"
                  "StartupWMClass=SketchMain\n");
    }

    void applicationIsNamedFromWindowAndDesktopEntry_data() {
        QTest::addColumn<QByteArray>("instance");
        QTest::addColumn<QByteArray>("cls");
        QTest::addColumn<QByteArray>("gtkId");
        QTest::addColumn<QByteArray>("kdeFile");
        QTest::addColumn<std::optional<QString>>("bundleId");
        QTest::addColumn<std::optional<QString>>("name");
        using S = std::optional<QString>;
        QTest::newRow("gtk application id, localised name from its entry")
            << QByteArray("notes") << QByteArray("Notes") << QByteArray("org.example.Notes")
            << QByteArray() << S("org.example.Notes") << S(QString::fromUtf8("Σημειώσεις"));
        QTest::newRow("kde desktop file")
            << QByteArray("writer") << QByteArray("Writer") << QByteArray()
            << QByteArray("org.kde.writer") << S("org.kde.writer") << S("Writer");
        // The entry lies in vendor/, so its id joins folder and file name with a dash:
        // vendor/sketch.desktop gives "vendor-sketch".
        QTest::newRow("wm class matched by StartupWMClass in a subfolder")
            << QByteArray("sketch") << QByteArray("SketchMain") << QByteArray() << QByteArray()
            << S("vendor-sketch") << S("Sketch Pad");
        // No StartupWMClass here: "Notes" is matched against the end of "org.example.Notes".
        QTest::newRow("wm class matched by the last part of a reverse-domain id")
            << QByteArray("notes") << QByteArray("Notes") << QByteArray() << QByteArray()
            << S("org.example.Notes") << S(QString::fromUtf8("Σημειώσεις"));
        // The id is kept as the window states it even though no entry has it; only the name comes
        // from the class.
        QTest::newRow("gtk id without an entry falls back to the class for the name")
            << QByteArray("calc") << QByteArray("Calc") << QByteArray("org.example.Calc")
            << QByteArray() << S("org.example.Calc") << S("Calc");
        QTest::newRow("unknown wm class names itself")
            << QByteArray("xterm") << QByteArray("XTerm") << QByteArray() << QByteArray()
            << S("XTerm") << S("XTerm");
        QTest::newRow("window that says nothing")
            << QByteArray() << QByteArray() << QByteArray() << QByteArray() << S() << S();
    }

    void applicationIsNamedFromWindowAndDesktopEntry() {
        QFETCH(QByteArray, instance);
        QFETCH(QByteArray, cls);
        QFETCH(QByteArray, gtkId);
        QFETCH(QByteArray, kdeFile);
        QFETCH(std::optional<QString>, bundleId);
        QFETCH(std::optional<QString>, name);
        const xcb_window_t w = other_.createWindow();
        // An empty column leaves the property unset, so the last row tests a window without any of
        // the three, not one with empty values.
        if (!cls.isEmpty())
            other_.setWmClass(w, instance, cls);
        if (!gtkId.isEmpty())
            other_.setString(w, "_GTK_APPLICATION_ID", gtkId);
        if (!kdeFile.isEmpty())
            other_.setString(w, "_KDE_NET_WM_DESKTOP_FILE", kdeFile);
        other_.setActive(w);

        // The entry has only Name[el], so a match shows that the territory and encoding of
        // "el_GR.UTF-8" are dropped in the lookup.
        FrontmostApplicationX11 frontmost(DesktopEntries({data_ + "/share"}, "el_GR.UTF-8"));
        const auto app = frontmost.current();
        QVERIFY(app);
        QCOMPARE(app->bundleId, bundleId);
        QCOMPARE(app->name, name);
        QCOMPARE(app->window, w);
        other_.destroy(w);
    }

    void noActiveWindowMeansNoApplication() {
        other_.setActive(XCB_NONE);
        FrontmostApplicationX11 frontmost(DesktopEntries({data_ + "/share"}, "C"));
        QVERIFY(!frontmost.current());
    }

    void activeWindowThatHasGoneMeansNoApplication() {
        const xcb_window_t w = other_.createWindow();
        other_.setWmClass(w, "gone", "Gone");
        other_.setActive(w);
        // Destroyed after being marked active, so the active window property still names an id
        // that no longer exists.
        other_.destroy(w);
        FrontmostApplicationX11 frontmost(DesktopEntries({data_ + "/share"}, "C"));
        QVERIFY(!frontmost.current());
    }

    void withoutWindowManagerTheFocusedTopLevelCounts() {
        other_.clearActive();
        const xcb_window_t top = other_.createWindow();
        other_.setWmClass(top, "sketch", "SketchMain");
        // The focus goes to a child with no class of its own; the answer must be its top-level
        // parent, which carries the class.
        const xcb_window_t child = other_.createWindow(top);
        other_.focus(child);
        FrontmostApplicationX11 frontmost(DesktopEntries({data_ + "/share"}, "C"));
        const auto app = frontmost.current();
        QVERIFY(app);
        QCOMPARE(app->window, top);
        QCOMPARE(app->bundleId, std::optional<QString>("vendor-sketch"));
        // This value is a focus mode, not a window, so the same object must now report nothing.
        other_.focus(XCB_INPUT_FOCUS_POINTER_ROOT);
        QVERIFY(!frontmost.current());
        other_.destroy(top);
    }

    void standardFoldersComeFromTheEnvironment() {
        test::TempDir home;
        const QString homeData = QString::fromStdString(home.path().string());
        // The user's own entry shadows the system one of the same id.
        writeFile(homeData + "/applications/org.example.Notes.desktop",
                  "[Desktop Entry]\nType=Application\nName=My Notes\n");
        // The environment is set before the default constructor runs, since that one is given no
        // folders. Were the system entry to win, the name would be "Notes".
        qputenv("XDG_DATA_HOME", homeData.toUtf8());
        qputenv("XDG_DATA_DIRS", (data_ + "/share").toUtf8());
        qputenv("LC_ALL", "C");
        const xcb_window_t w = other_.createWindow();
        other_.setString(w, "_GTK_APPLICATION_ID", "org.example.Notes");
        other_.setActive(w);
        FrontmostApplicationX11 frontmost;
        const auto app = frontmost.current();
        QVERIFY(app);
        QCOMPARE(app->name, std::optional<QString>("My Notes"));
        other_.destroy(w);
    }
};

// QCoreApplication is enough, as the windows come from the X client and no widget is made.
static int runFrontmostApplicationX11Test(int argc, char** argv) {
    return tandle::test::runUnderXvfb<QCoreApplication, FrontmostApplicationX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(FrontmostApplicationX11Test, runFrontmostApplicationX11Test);

#include "FrontmostApplicationX11Test.moc"
