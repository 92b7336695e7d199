/*
 * Builds a small icon tree on disk and checks how a name and a size lead to a file, how that file
 * becomes an image, and how an application's id leads to its icon through its desktop entry. Each
 * test makes a fixture of its own and gets from it a theme that starts at Leaf. Expected paths are
 * made by the same helper as the folders given to the theme, so they can be compared as strings.
 */
#include "tandle/platform/IconTheme.h"
#include "support/QtTestRegistry.h"
#include "tandle/platform/DesktopWorkspace.h"

#include "tests/app/caches/TestFiles.h"
#include "tests/support/TempDir.h"

#include <QtTest>

#include <fstream>

using namespace tandle;
using test::pathOf;

namespace {

// hicolor with a 48-pixel and a scalable editor icon; "Leaf" inheriting hicolor with a
// 32-pixel icon of its own; a pixmaps folder with an old unthemed icon.
struct IconThemeFixture {
    test::TempDir dir;
    IconThemeFixture() {
        test::writeFile(dir / "icons/hicolor/index.theme",
                        "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps,scalable/apps\n\n"
                        "[48x48/apps]\nSize=48\nType=Threshold\n\n"
                        "[scalable/apps]\nSize=128\nMinSize=8\nMaxSize=512\nType=Scalable\n");
        test::writePng(dir / "icons/hicolor/48x48/apps/editor.png", {48, 48}, Qt::red);
        test::writeFile(dir / "icons/hicolor/scalable/apps/editor.svg",
                        "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
                        "<rect width='16' height='16' fill='blue'/></svg>");
        test::writeFile(dir / "icons/Leaf/index.theme",
                        "[Icon Theme]\nName=Leaf\nInherits=hicolor\nDirectories=32x32/apps\n\n"
                        "[32x32/apps]\nSize=32\nType=Fixed\n");
        test::writePng(dir / "icons/Leaf/32x32/apps/calculator.png", {32, 32}, Qt::red);
        test::writePng(dir / "pixmaps/oldapp.png", {20, 20}, Qt::red);
    }
    IconTheme theme() const {
        return IconTheme({pathOf(dir / "icons")}, {pathOf(dir / "pixmaps")}, "Leaf");
    }
    QString file(const char* relative) const { return pathOf(dir / relative); }
};

} // namespace

class IconThemeTest : public QObject {
    Q_OBJECT

private slots:
    void themeChainEndsInHicolor() {
        IconThemeFixture f;
        QCOMPARE(f.theme().themeChain(), (QStringList{"Leaf", "hicolor"}));
    }

    void lookupPicksTheClosestSize() {
        IconThemeFixture f;
        const IconTheme theme = f.theme();
        // Size 48 fits both hicolor folders, as the scalable one covers 8 to 512, and the bitmap
        // made for exactly 48 wins. At 256 only the scalable folder fits.
        QCOMPARE(theme.lookup("editor", 48), f.file("icons/hicolor/48x48/apps/editor.png"));
        QCOMPARE(theme.lookup("editor", 256), f.file("icons/hicolor/scalable/apps/editor.svg"));
        // No folder offers calculator at 64, so the nearest one, 32, is taken rather than nothing.
        // An icon in no theme comes from the pixmaps folder, and an absolute path is returned as
        // it is.
        QCOMPARE(theme.lookup("calculator", 64), f.file("icons/Leaf/32x32/apps/calculator.png"));
        QCOMPARE(theme.lookup("oldapp", 64), f.file("pixmaps/oldapp.png"));
        QCOMPARE(theme.lookup(f.file("pixmaps/oldapp.png"), 64), f.file("pixmaps/oldapp.png"));
        QCOMPARE(theme.lookup("nothing", 64), QString());
        // From the icons folder this relative name would reach a file that exists, so the empty
        // result shows that such a name is refused, not just missing.
        QCOMPARE(theme.lookup("../pixmaps/oldapp", 64), QString());
        QCOMPARE(theme.lookup("", 64), QString());
    }

    void vectorIconIsDrawnAtTheAskedSize() {
        IconThemeFixture f;
        // The SVG is 16 by 16 by its own measure; a blue pixel in the middle of 256 by 256 shows
        // that the drawing fills the asked size.
        const QImage icon = f.theme().load("editor", 256);
        QCOMPARE(icon.size(), QSize(256, 256));
        QCOMPARE(icon.pixelColor(128, 128), QColor(Qt::blue));
        // A bitmap is not enlarged: asked for 64, the 32-pixel file keeps its size.
        QCOMPARE(f.theme().load("calculator", 64).size(), QSize(32, 32));
        QVERIFY(f.theme().load("nothing", 64).isNull());
    }

    void installedApplicationsIconComesFromItsDesktopEntry() {
        IconThemeFixture f;
        test::writeFile(
            f.dir / "data/applications/org.example.Calc.desktop",
            "[Desktop Entry]\nType=Application\nName=Calc\nIcon=calculator\nExec=calc\n");
        test::writeFile(f.dir / "data/applications/noicon.desktop",
                        "[Desktop Entry]\nType=Application\nName=No icon\nExec=noicon\n");
        DesktopWorkspace workspace(DesktopEntries({pathOf(f.dir / "data")}, "C"), f.theme());
        // The id is the desktop file's name without its suffix. Icon=calculator then leads to
        // Leaf's 32-pixel file, while an entry with no Icon key and an id with no entry both give
        // a null image.
        QCOMPARE(workspace.installedApplicationIcon("org.example.Calc").size(), QSize(32, 32));
        QVERIFY(workspace.installedApplicationIcon("noicon").isNull());
        QVERIFY(workspace.installedApplicationIcon("org.example.Missing").isNull());
    }
};

TANDLE_QTEST_GUILESS_MAIN(IconThemeTest);
#include "IconThemeTest.moc"
