#include "tandle/look/MenuBarPicture.h"
#include "support/QtTestRegistry.h"
#include "tandle/look/SymbolIcons.h"

#include <QTest>

#include <set>

using namespace tandle;

namespace {

QImage argb(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// The distinct colours (alpha ignored) of the visible pixels.
std::set<QRgb> inks(const QImage& image) {
    std::set<QRgb> found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 200)
                found.insert(qRgb(c.red(), c.green(), c.blue()));
        }
    return found;
}

} // namespace

// The one picture of a menu-bar icon style that the panels' headers draw.
class MenuBarPictureTest : public QObject {
    Q_OBJECT

private slots:
    // A colour style keeps its own colours; a monochrome one is a template in the tint; a
    // stored value that names no style is the sprout.
    void coloursAndTemplates() {
        const QImage cactus = argb(menuBarPicture(QStringLiteral("cactusColor"), 32, Qt::red));
        QCOMPARE(cactus.size(), QSize(32, 32));
        const std::set<QRgb> colours = inks(cactus);
        QVERIFY(colours.size() >= 2);
        QVERIFY(!colours.contains(qRgb(255, 0, 0)));

        const QImage sprout = argb(menuBarPicture(QStringLiteral("sprout"), 32, Qt::red));
        QVERIFY(!inks(sprout).empty());
        for (QRgb ink : inks(sprout))
            QCOMPARE(ink, qRgb(255, 0, 0));
        QCOMPARE(argb(menuBarPicture(QStringLiteral("no such style"), 32, Qt::red)), sprout);
        // Each style has a picture of its own, drawn from the menu-bar pictures.
        QVERIFY(argb(menuBarPicture(QStringLiteral("cactus"), 32, Qt::red)) != sprout);
        QVERIFY(cactus != argb(SymbolIcons::asset(QStringLiteral("plant"), 32)));
    }

    // Sharp on a dense screen: twice the pixels, the same logical size.
    void devicePixelRatio() {
        const QPixmap dense = menuBarPicture(MenuBarIconStyle::cactusColor, 16, Qt::red, 2.0);
        QCOMPARE(dense.size(), QSize(32, 32));
        QCOMPARE(dense.devicePixelRatio(), 2.0);
    }
};

TANDLE_QTEST_MAIN(MenuBarPictureTest);
#include "MenuBarPictureTest.moc"
