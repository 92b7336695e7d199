/*
 * Pins down the colours of the two themes and the ways a theme is chosen. The cream theme must
 * give fixed colours for each scheme whatever the desktop palette, while the classic theme must
 * derive its colours from that palette whatever the scheme. Two sample desktop palettes, one light
 * and one dark, are passed in, so the results do not depend on the machine running the tests.
 * Further tests go through forSetting, which combines a stored text with a palette, and check the
 * names and texts shown for each theme.
 */
#include "tandle/look/ThemePalette.h"
#include "support/QtTestRegistry.h"

#include <QTest>

#include <functional>

using namespace tandle;

namespace {

using Role = std::function<QColor(const ThemePalette&)>;

// QColor::fromRgb ignores the top byte, so six-digit constants such as 0x436850 come out opaque
// and the opacity is then set separately.
QColor rgba(QRgb rgb, double opacity = 1.0) {
    QColor c = QColor::fromRgb(rgb);
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

// Sets just the three roles that the expectations below refer to; the others stay as QPalette has
// them by default.
QPalette systemPalette(QColor window, QColor text, QColor highlight) {
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Highlight, highlight);
    return p;
}

QPalette lightSystem() {
    return systemPalette(QColor(0xEF, 0xEF, 0xEF), QColor(0x10, 0x10, 0x10),
                         QColor(0x30, 0x8C, 0xC6));
}

// The highlight differs from the light sample's too, so an accent taken from the wrong palette
// would be noticed.
QPalette darkSystem() {
    return systemPalette(QColor(0x2A, 0x2A, 0x2A), QColor(0xF0, 0xF0, 0xF0),
                         QColor(0xD9, 0x5F, 0x2B));
}

// Replaces the alpha instead of multiplying it, which comes to the same for the opaque sample
// colours.
QColor withOpacity(QColor c, double opacity) {
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

} // namespace

// Lets QFETCH and addColumn carry these types. The macro has to stand outside any namespace and
// before the first use of the type in a test table.
Q_DECLARE_METATYPE(Role)
Q_DECLARE_METATYPE(ColorScheme)

class ThemePaletteTest : public QObject {
    Q_OBJECT
private slots:
    void creamRolesHaveTheirFixedColours_data() {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::addColumn<Role>("role");
        QTest::addColumn<QColor>("expected");
        // The role arrives as a pointer to a member function and is stored in a std::function
        // taking the palette, so one test body can ask for any role.
        const auto add = [](const char* name, ColorScheme scheme, Role role, QColor expected) {
            QTest::newRow(name) << scheme << role << expected;
        };
        const auto L = ColorScheme::light;
        const auto D = ColorScheme::dark;
        add("accent light", L, &ThemePalette::accent, rgba(0x436850));
        add("accent dark", D, &ThemePalette::accent, rgba(0x7EA88B));
        add("background light", L, &ThemePalette::background, rgba(0xFBF9F5, 0.96));
        add("background dark", D, &ThemePalette::background, rgba(0x1C1E1B, 0.94));
        add("selection light", L, &ThemePalette::selection, rgba(0xDCE8E0, 0.8));
        add("selection dark", D, &ThemePalette::selection, rgba(0x2D3A30, 0.7));
        add("cardBackground light", L, &ThemePalette::cardBackground, rgba(0xF0ECE2));
        add("cardBackground dark", D, &ThemePalette::cardBackground, rgba(0x262A25));
        add("favorite light", L, &ThemePalette::favorite, rgba(0xD97736));
        add("favorite dark", D, &ThemePalette::favorite, rgba(0xF3B562));
        add("surface light", L, &ThemePalette::surface, rgba(0xF5F2EB, 0.95));
        add("surface dark", D, &ThemePalette::surface, rgba(0x222521, 0.95));
        add("border light", L, &ThemePalette::border, rgba(0xE4DED2));
        add("border dark", D, &ThemePalette::border, rgba(0x373C35));
    }
    void creamRolesHaveTheirFixedColours() {
        QFETCH(ColorScheme, scheme);
        QFETCH(Role, role);
        QFETCH(QColor, expected);
        // The cream colours ignore the desktop palette: try both.
        for (const QPalette& system : {lightSystem(), darkSystem()}) {
            // A fresh palette is built for each sample desktop, and both must give the one colour
            // expected in the row.
            const QColor actual = role(ThemePalette(AppTheme::tandleCream, scheme, system));
            // Colour and alpha are compared as 8-bit values in two steps: rgb() always reports an
            // opaque colour, so it would hide a wrong opacity such as 0.94 in place of 0.96.
            QCOMPARE(actual.rgb(), expected.rgb());
            QCOMPARE(actual.alpha(), expected.alpha());
        }
    }

    void classicRolesFollowTheSystemPaletteWhateverTheScheme_data() {
        QTest::addColumn<QPalette>("system");
        QTest::newRow("light desktop") << lightSystem();
        QTest::newRow("dark desktop") << darkSystem();
    }
    // The two themes built here differ only in the scheme they are given, and the loop holds both
    // to the same expectations.
    void classicRolesFollowTheSystemPaletteWhateverTheScheme() {
        QFETCH(QPalette, system);
        const ThemePalette light(AppTheme::systemClassic, ColorScheme::light, system);
        const ThemePalette dark(AppTheme::systemClassic, ColorScheme::dark, system);
        const QColor highlight = system.color(QPalette::Highlight);
        const QColor text = system.color(QPalette::WindowText);
        for (const ThemePalette& p : {light, dark}) {
            QCOMPARE(p.accent(), highlight);
            // Classic paints no background of its own, so just the alpha matters here and not the
            // colour behind it.
            QCOMPARE(p.background().alpha(), 0);
            // Tints are a palette colour at low opacity: selection is the highlight at 0.14, while
            // card and border are the text colour at 0.06 and 0.12. That way they suit a light and
            // a dark desktop alike.
            QCOMPARE(p.selection(), withOpacity(highlight, 0.14));
            QCOMPARE(p.cardBackground(), withOpacity(text, 0.06));
            QCOMPARE(p.surface(), withOpacity(system.color(QPalette::Window), 0.92));
            QCOMPARE(p.border(), withOpacity(text, 0.12));
        }
        // The favourite colour is not compared with a palette role; it has to be the same for both
        // schemes and look yellow.
        QCOMPARE(light.favorite(), dark.favorite());
        QVERIFY(light.favorite().red() > 200 && light.favorite().blue() < 60); // a yellow
    }

    // The stored text must match exactly. Another case, a leading space, an unknown word or no
    // text at all each lead to the cream theme, never to an error.
    void storedThemeTextChoosesTheTheme_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("classic");
        QTest::newRow("absent") << QString() << false;
        QTest::newRow("empty") << QString("") << false;
        QTest::newRow("cream") << QString("tandleCream") << false;
        QTest::newRow("classic") << QString("systemClassic") << true;
        QTest::newRow("wrong case") << QString("SystemClassic") << false;
        QTest::newRow("padded") << QString(" systemClassic") << false;
        QTest::newRow("unknown") << QString("solarized") << false;
        QTest::newRow("non-latin") << QString::fromUtf8("тёмная") << false;
    }
    void storedThemeTextChoosesTheTheme() {
        QFETCH(QString, stored);
        QFETCH(bool, classic);
        const ThemePalette palette = ThemePalette::forSetting(stored, lightSystem());
        QCOMPARE(palette.theme(), classic ? AppTheme::systemClassic : AppTheme::tandleCream);
        // The transparent background tells the themes apart by what they draw, so a palette that
        // reports one theme and paints the other would fail.
        QCOMPARE(palette.background().alpha() == 0, classic);
    }

    void desktopSchemeIsReadFromThePaletteLightness() {
        // The samples are clearly light or dark in window and text alike: 0xEF behind 0x10, and
        // 0x2A behind 0xF0.
        QCOMPARE(ThemePalette::colorScheme(lightSystem()), ColorScheme::light);
        QCOMPARE(ThemePalette::colorScheme(darkSystem()), ColorScheme::dark);
        QVERIFY(!ThemePalette::forSetting("tandleCream", lightSystem()).isDark());
        const ThemePalette dark = ThemePalette::forSetting("tandleCream", darkSystem());
        QVERIFY(dark.isDark());
        // Only rgb is compared, because the helper's colour is opaque here while the cream
        // background is not.
        QCOMPARE(dark.background().rgb(), rgba(0x1C1E1B).rgb());
    }

    void themesKeepTheirNamesAndOrder() {
        // The order is fixed as well as the contents, so a reordered list fails even when each
        // theme still converts correctly.
        QCOMPARE(allAppThemes[0], AppTheme::tandleCream);
        QCOMPARE(allAppThemes[1], AppTheme::systemClassic);
        // Each theme must survive the way to its stored text and back, otherwise a saved choice
        // would be lost on the next start.
        for (AppTheme theme : allAppThemes)
            QCOMPARE(appThemeFromRawValue(rawValue(theme)), std::optional<AppTheme>(theme));
        // Reading the raw value yields an empty optional for a wrong case; falling back to cream
        // is left to forSetting.
        QVERIFY(!appThemeFromRawValue("tandlecream"));
        QCOMPARE(displayName(AppTheme::tandleCream), QString("Tandle Cream (Warm Minimal)"));
        QCOMPARE(displayName(AppTheme::systemClassic), QString("macOS Classic (System)"));
        QCOMPARE(symbolName(AppTheme::tandleCream), QString("leaf.fill"));
        QCOMPARE(symbolName(AppTheme::systemClassic), QString("macwindow"));
        QCOMPARE(descriptionText(AppTheme::tandleCream),
                 QString("Warm linen & botanical sage aesthetic"));
        QCOMPARE(descriptionText(AppTheme::systemClassic),
                 QString("Native translucent macOS styling"));
    }
};

TANDLE_QTEST_MAIN(ThemePaletteTest);
#include "ThemePaletteTest.moc"
