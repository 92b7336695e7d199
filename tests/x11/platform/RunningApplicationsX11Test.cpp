/*
 * Checks which windows of the client list RunningApplicationsX11 reports, and what the settings
 * then offer for exclusion. An X client, other_, creates windows with chosen classes, types and
 * states and publishes the list itself, in the window manager's place. The tests share one server
 * and one desktop entry, so those that publish a list destroy their windows and empty it at the
 * end. The last test passes the result through ExcludedApplications, where a second round of
 * filtering takes place.
 */
#include "tandle/platform/RunningApplicationsX11.h"
#include "X11TestMain.h"
#include "support/QtTestRegistry.h"

#include "X11TestClient.h"
#include "support/SettingsFixture.h"
#include "support/TempDir.h"
#include "tandle/platform/DefaultsKeys.h"
#include "tandle/platform/FrontmostApplicationX11.h"
#include "tandle/settings/ExcludedApplications.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QWidget>

using namespace tandle;

namespace {

// Flattens each application to "id=name", so one comparison covers ids, names, order and repeats.
QStringList ids(const QList<RunningApplication>& apps) {
    QStringList out;
    for (const RunningApplication& app : apps)
        out << app.id + '=' + app.name;
    return out;
}

} // namespace

// The applications on screen from the window manager's client list on a private X server,
// named as the frontmost application names them.
class RunningApplicationsX11Test : public QObject {
    Q_OBJECT
    test::TempDir dir_;
    QString data_;
    test::X11TestClient other_;

    // The temporary folder itself is the data folder here, with "applications" directly below it;
    // "el" selects the Greek name.
    DesktopEntries entries() const { return DesktopEntries(QStringList{data_}, QString("el")); }

private slots:
    void initTestCase() {
        data_ = QString::fromStdString(dir_.path().string());
        QDir().mkpath(data_ + "/applications");
        QFile f(data_ + "/applications/org.example.Notes.desktop");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Desktop Entry]\nType=Application\nName=Notes\nName[el]=Σημειώσεις\n"
                "StartupWMClass=NotesMain\n");
    }

    void clientWindowsAreListedInTheWindowManagersOrder() {
        const auto notes = other_.createWindow();
        other_.setWmClass(notes, "notes", "NotesMain");
        const auto kate = other_.createWindow();
        other_.setWmClass(kate, "kate", "org.kde.kate");
        other_.setAtoms(kate, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_NORMAL"});
        const auto dock = other_.createWindow();
        other_.setWmClass(dock, "panel", "Panel");
        other_.setAtoms(dock, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DOCK"});
        const auto hidden = other_.createWindow();
        other_.setWmClass(hidden, "tray", "TrayThing");
        other_.setAtoms(hidden, "_NET_WM_STATE", {"_NET_WM_STATE_SKIP_TASKBAR"});
        const auto nameless = other_.createWindow();
        const auto gone = other_.createWindow();
        // Seven ids go in and three come out. The dock, the window that skips the taskbar, the one
        // without a class and the destroyed one are dropped. The order is that of this list, not
        // of creation, so kate comes first, and notes, listed twice, is reported twice. With no
        // desktop entry, kate's class serves as both id and name.
        other_.setClientList({kate, notes, dock, hidden, nameless, gone, notes});
        // Destroyed only after the list was published, which leaves a dead id in it, as when a
        // window closes just before the list is read.
        other_.destroy(gone);

        RunningApplicationsX11 running(entries());
        QCOMPARE(ids(running.list()),
                 (QStringList{"org.kde.kate=org.kde.kate",
                              QString::fromUtf8("org.example.Notes=Σημειώσεις"),
                              QString::fromUtf8("org.example.Notes=Σημειώσεις")}));

        // The id offered is the id the capture rules see when that window is in front.
        other_.setActive(notes);
        FrontmostApplicationX11 frontmost(entries());
        QCOMPARE(frontmost.current()->bundleId, std::optional<QString>("org.example.Notes"));
        other_.clearActive();
        // Here gone is missing because it was destroyed above.
        for (auto w : {notes, kate, dock, hidden, nameless})
            other_.destroy(w);
        other_.setClientList({});
    }

    void withoutAClientListNothingIsListed() {
        // The preceding test leaves the list empty; run alone, this test finds a server where none
        // was set.
        RunningApplicationsX11 running(entries());
        QVERIFY(running.list().isEmpty());
    }

    void settingsOfferOthersButNotThemselvesNorListedOnes() {
        test::SettingsFixture settings;
        const auto writer = other_.createWindow();
        other_.setWmClass(writer, "writer", "org.example.Writer");
        const auto kate = other_.createWindow();
        other_.setWmClass(kate, "kate", "org.kde.kate");
        const auto listed = other_.createWindow();
        other_.setWmClass(listed, "vault", "org.example.Vault");
        // A window of this process, with the id this application goes by.
        QWidget own;
        own.setWindowTitle("Settings");
        own.show();
        QVERIFY(QTest::qWaitForWindowExposed(&own));
        const auto ownNamed = other_.createWindow();
        other_.setWmClass(ownNamed, "tandle", "tandle");
        // Qt's window id type can be wider than the 32 bits of an X id, hence the cast.
        other_.setClientList({writer, std::uint32_t(own.winId()), ownNamed, listed, kate});
        // Stored before ExcludedApplications is built on the same defaults, so Vault counts as
        // already excluded.
        settings.defaults->set(defaults::excludedAppsJSON,
                               R"([{"bundleIdentifier":"org.example.Vault","name":"Vault"}])");

        PrivacyServices services;
        services.runningApplications = std::make_shared<RunningApplicationsX11>(entries());
        // Matches the class of ownNamed, a window of the other client. It therefore passes the
        // window system's filter and has to be dropped by id.
        services.ownApplicationId = QStringLiteral("tandle");
        // This process's own window is left out by the window system's side already.
        QCOMPARE(services.runningApplications->list().size(), 4);
        ExcludedApplications apps(*settings.defaults, services);
        QStringList offered;
        for (const ExcludedApp& app : apps.runningAppsMenu())
            offered << QString::fromStdString(app.bundleIdentifier);
        // Of the four applications listed, ownNamed goes as the application's own id and Vault as
        // already excluded, which leaves two.
        QCOMPARE(offered, (QStringList{"org.example.Writer", "org.kde.kate"}));

        for (auto w : {writer, kate, listed, ownNamed})
            other_.destroy(w);
        other_.setClientList({});
    }
};

// A QApplication is needed because one test shows a QWidget.
static int runRunningApplicationsX11Test(int argc, char** argv) {
    return tandle::test::runUnderXvfb<QApplication, RunningApplicationsX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(RunningApplicationsX11Test, runRunningApplicationsX11Test);
#include "RunningApplicationsX11Test.moc"
