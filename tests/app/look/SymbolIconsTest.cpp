/*
 * Checks that symbol names become tinted pictures, and that pictures fetched as assets keep their
 * own colours. Most tests draw a pixmap, convert it to ARGB32 and then read single pixels, count
 * inked ones or compare whole images. Names without a picture must fall back to the generic icon
 * and be reported once, which is observed by swapping the log sink for the length of a test. The
 * table of symbol names feeds one data-driven test, so a name added there is checked without
 * further code.
 */
#include "tandle/look/SymbolIcons.h"
#include "support/QtTestRegistry.h"

#include "core/support/Log.h"

#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTest>

#include <string>
#include <vector>

using namespace tandle;

namespace {

// Every system symbol the views name.
const char* const viewSymbols[] = {
    "1.circle.fill",
    "accessibility",
    "app.fill",
    "arrow.down.right.and.arrow.up.left",
    "arrow.forward.to.line",
    "arrow.right.arrow.left",
    "arrow.right.doc.on.clipboard",
    "arrow.turn.down.left",
    "arrow.up.forward.app",
    "arrow.up.right",
    "arrow.uturn.backward",
    "arrow.uturn.forward",
    "arrowtriangle.right.fill",
    "aspectratio",
    "camera.viewfinder",
    "character",
    "checklist",
    "checkmark",
    "checkmark.circle.fill",
    "chevron.down",
    "chevron.left",
    "chevron.up",
    "chevron.up.chevron.down",
    "circle",
    "circle.fill",
    "command",
    "cpu",
    "crop",
    "cursorarrow",
    "curlybraces",
    "doc",
    "doc.fill",
    "doc.on.clipboard",
    "doc.on.doc",
    "doc.plaintext",
    "doc.text",
    "drop.fill",
    "ellipsis",
    "envelope",
    "exclamationmark.triangle.fill",
    "externaldrive",
    "eye",
    "eye.slash",
    "folder",
    "folder.fill.badge.gearshape",
    "gearshape",
    "globe",
    "hand.raised",
    "hand.raised.square",
    "highlighter",
    "info.circle.fill",
    "internaldrive",
    "keyboard",
    "leaf.fill",
    "link",
    "lock.shield.fill",
    "macwindow",
    "magnifyingglass",
    "note.text",
    "paintpalette",
    "pencil",
    "pencil.and.outline",
    "pencil.line",
    "pencil.tip",
    "pencil.tip.crop.circle",
    "photo",
    "photo.fill",
    "photo.on.rectangle.angled",
    "pin",
    "pin.fill",
    "plus",
    "plus.magnifyingglass",
    "power",
    "questionmark.app.dashed",
    "rectangle",
    "rectangle.bottomhalf.filled",
    "repeat",
    "return",
    "safari",
    "sidebar.left",
    "sidebar.right",
    "sparkles",
    "square",
    "square.and.pencil",
    "square.stack",
    "square.stack.3d.up",
    "star",
    "star.fill",
    "star.slash",
    "tag",
    "tag.fill",
    "terminal",
    "text.alignleft",
    "textformat",
    "trash",
    "tray.full.fill",
    "video.fill",
    "wand.and.stars",
    "xmark",
    "xmark.circle",
    "xmark.circle.fill",
};

// Share of pixels with any ink, and whether every inked pixel has the requested hue.
struct Ink {
    // A fraction from 0 to 1 that counts faint edge pixels in full, so it measures how far the
    // drawing spreads and not how dark it is.
    double coverage = 0;
    bool onlyInColor = true;
};

// Walks every pixel once. Fully transparent pixels are skipped, since their colour channels carry
// no meaning.
Ink inkOf(const QPixmap& pm, const QColor& color) {
    const QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    int inked = 0;
    Ink ink;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QRgb px = img.pixel(x, y);
            if (qAlpha(px) == 0)
                continue;
            ++inked;
            // Only pixels more than half opaque are judged by colour. Faint ones lose precision
            // when premultiplied channels are divided by a small alpha again, and even the others
            // may be off by 2 per channel.
            if (qAlpha(px) > 128 &&
                (std::abs(qRed(px) - color.red()) > 2 || std::abs(qGreen(px) - color.green()) > 2 ||
                 std::abs(qBlue(px) - color.blue()) > 2))
                ink.onlyInColor = false;
        }
    }
    // A null pixmap has no pixels, and 0.0 divided by 0 is not a number. Such a coverage fails the
    // "greater than" checks of the callers, so a missing picture can't pass.
    ink.coverage = double(inked) / (img.width() * img.height());
    return ink;
}

// The fixed tint and the common format make two results comparable with ==, because QImage treats
// images of different formats as different.
QImage imageOf(const QString& name, int size = 24) {
    return SymbolIcons::pixmap(name, size, Qt::black)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class SymbolIconsTest : public QObject {
    Q_OBJECT
private slots:
    // The symbol's name doubles as the row's name, so a failure says which symbol is at fault and
    // a single one can be run alone.
    void everyViewSymbolHasItsOwnVisibleIcon_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : viewSymbols)
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void everyViewSymbolHasItsOwnVisibleIcon() {
        QFETCH(QString, name);
        QVERIFY(SymbolIcons::has(name));
        QVERIFY(SymbolIcons::names().contains(name));
        const QColor sage(0x43, 0x68, 0x50);
        // The tint is a colour with three different channels, so swapped channels would show up in
        // the hue check.
        const Ink ink = inkOf(SymbolIcons::pixmap(name, 22, sage), sage);
        // At 22 x 22 there are 484 pixels, so a symbol needs at least 20 inked ones to pass 0.04.
        QVERIFY2(ink.coverage > 0.04, qPrintable(QString::number(ink.coverage)));
        QVERIFY(ink.onlyInColor);
        // This name is spared the comparison, so its picture may equal the generic one. Any other
        // listed name that looks like the generic icon counts as having no icon of its own.
        if (name != "questionmark.app.dashed")
            QVERIFY(imageOf(name) != imageOf(SymbolIcons::genericName));
    }

    void whiteInTheArtIsCutOutNotTinted() {
        // The cross of a filled circle with a cross shows what lies beneath.
        const QImage img = imageOf("xmark.circle.fill", 48);
        // In a 48 pixel icon (24, 24) is where the strokes of the cross meet. The point 16 pixels
        // above it lies in the disc but clear of the cross, so it must be fully inked.
        QCOMPARE(qAlpha(img.pixel(24, 24)), 0);
        QCOMPARE(qAlpha(img.pixel(24, 8)), 255);
    }

    void tintKeepsTheColoursOpacity() {
        const QColor halfRed(255, 0, 0, 128);
        const QImage img = SymbolIcons::pixmap("app.fill", 24, halfRed)
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32);
        const QRgb centre = img.pixel(12, 12);
        // The alpha may be off by one from rounding while blending; the red of the tint must come
        // back in full.
        QVERIFY(std::abs(qAlpha(centre) - 128) <= 1);
        QCOMPARE(qRed(centre), 255);
        QCOMPARE(qGreen(centre), 0);
    }

    void pixmapHonoursTheDevicePixelRatio() {
        const QPixmap pm = SymbolIcons::pixmap("star.fill", 16, Qt::black, 2.0);
        // The requested size is logical: 16 at a ratio of 2 gives 32 real pixels.
        QCOMPARE(pm.width(), 32);
        QCOMPARE(pm.devicePixelRatio(), 2.0);
    }

    void unknownNameDrawsTheGenericIconAndIsLoggedOnce() {
        std::vector<std::string> lines;
        // The sink keeps lines of one category only, so unrelated logging can't disturb the count.
        // The former sink is kept to be put back.
        auto previous = Log::setSink([&](LogLevel, std::string_view category, std::string_view m) {
            if (category == "Symbols")
                lines.emplace_back(m);
        });
        // The name has to be one that nothing else asks for: if it had been reported before, no
        // line would appear here and the count would be 0.
        const QString unknown =
            QStringLiteral("no.such.symbol.%1").arg(QTest::currentTestFunction());
        QVERIFY(!SymbolIcons::has(unknown));
        QCOMPARE(imageOf(unknown), imageOf(SymbolIcons::genericName));
        // Drawing the same name at 24, 30 and 20 pixels shows that the fallback works at other
        // sizes, and that a new size is no reason for a new log line.
        QCOMPARE(imageOf(unknown, 30), imageOf(SymbolIcons::genericName, 30));
        QVERIFY(inkOf(SymbolIcons::pixmap(unknown, 20, Qt::red), Qt::red).coverage > 0.04);
        Log::setSink(previous);
        QCOMPARE(lines.size(), std::size_t(1));
        QVERIFY(lines.front().find(unknown.toStdString()) != std::string::npos);
        // The empty name is not known either, and the generic icon is left out of the list of
        // names although it can be drawn.
        QVERIFY(!SymbolIcons::has(""));
        QVERIFY(!SymbolIcons::names().contains(SymbolIcons::genericName));
    }

    void plantPictureKeepsItsOwnColours() {
        const QImage img =
            SymbolIcons::asset("plant", 24).toImage().convertToFormat(QImage::Format_ARGB32);
        QSet<QRgb> colours;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                // Only opaque pixels count. Blended edges would add shades of their own, and even
                // a picture in one colour could then seem to have several.
                if (qAlpha(img.pixel(x, y)) == 255)
                    colours.insert(img.pixel(x, y));
            }
        }
        QVERIFY(colours.size() > 3);
        // Assets follow the pixel ratio as symbols do: 14 at a ratio of 2 is 28 pixels wide.
        QCOMPARE(SymbolIcons::asset("plant", 14, 2.0).width(), 28);
    }

    void unknownPictureDrawsTheGenericIconAndIsLoggedOnce() {
        int logged = 0;
        auto previous = Log::setSink([&](LogLevel, std::string_view category, std::string_view) {
            logged += category == "Symbols" ? 1 : 0;
        });
        const QImage missing = SymbolIcons::asset("no-such-picture", 20).toImage();
        // The result is dropped on purpose; the second request is there to show that it adds
        // nothing to the count.
        SymbolIcons::asset("no-such-picture", 20);
        Log::setSink(previous);
        QCOMPARE(logged, 1);
        // An asset is asked for without a colour, so the expected fallback is the generic icon
        // tinted gray.
        QCOMPARE(missing.convertToFormat(QImage::Format_ARGB32),
                 SymbolIcons::pixmap(SymbolIcons::genericName, 20, Qt::gray)
                     .toImage()
                     .convertToFormat(QImage::Format_ARGB32));
    }

    void paintDrawsCentredInTheRectangle() {
        QImage canvas(40, 20, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it must be cleared before transparency can be
        // tested.
        canvas.fill(Qt::transparent);
        {
            // The inner block ends the painter before the canvas is read.
            QPainter p(&canvas);
            SymbolIcons::paint(p, QRectF(0, 0, 40, 20), "app.fill", Qt::blue);
        }
        QCOMPARE(qAlpha(canvas.pixel(2, 10)), 0); // outside the centred 20 x 20 square
        // A QColor made from a QRgb drops the alpha, so this compares the colour alone. The
        // centred square covers x from 10 to 30, and x = 20 is its middle.
        QCOMPARE(QColor(canvas.pixel(20, 10)), QColor(Qt::blue));
    }
};

TANDLE_QTEST_MAIN(SymbolIconsTest);
#include "SymbolIconsTest.moc"
