/*
 * Works out colour roles on demand from a theme, a light or dark scheme and a copy of the system
 * palette. A role that depends on the theme tests cream() first and then picks a fixed light or
 * dark value; otherwise it draws mainly on the palette, often at reduced opacity. Nothing changes
 * after construction, so roles can be asked for in any order. Palette colours come from the active
 * group, so a window losing focus does not alter them.
 */
#include "tandle/look/ThemePalette.h"

namespace tandle {

namespace {

// fromRgb ignores the top byte, so six-digit values serve as they are and the opacity comes from
// the argument alone.
QColor rgb(QRgb value, double opacity = 1.0) {
    QColor c = QColor::fromRgb(value);
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

QColor lightOrDark(bool dark, QColor light, QColor darkColor) {
    return dark ? darkColor : light;
}

} // namespace

ThemePalette::ThemePalette(AppTheme theme, ColorScheme scheme, const QPalette& system)
    : isDark_(scheme == ColorScheme::dark), theme_(theme), system_(system) {}

ThemePalette ThemePalette::forSetting(const QString& storedTheme, const QPalette& system) {
    return ThemePalette(appThemeForSetting(storedTheme), colorScheme(system), system);
}

QString ThemePalette::key() const {
    QString key = rawValue(theme_) + (isDark_ ? QStringLiteral("|dark") : QStringLiteral("|light"));
    // These are the palette roles the colour methods read. A method that draws on a further one
    // needs it added here, or views comparing keys would keep outdated drawings.
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::Window, QPalette::WindowText})
        key += u'|' + system_.color(QPalette::Active, role).name(QColor::HexArgb);
    return key;
}

ColorScheme ThemePalette::colorScheme(const QPalette& system) {
    const int window = system.color(QPalette::Active, QPalette::Window).lightness();
    const int text = system.color(QPalette::Active, QPalette::WindowText).lightness();
    // Equal lightness counts as light; a white window (255) with black text (0) is light as well.
    return window < text ? ColorScheme::dark : ColorScheme::light;
}

QColor ThemePalette::systemColor(QPalette::ColorRole role, double opacity) const {
    QColor c = system_.color(QPalette::Active, role);
    // Scales the colour's own alpha instead of replacing it: 0.5 in the palette at opacity 0.12
    // gives 0.06.
    c.setAlphaF(static_cast<float>(c.alphaF() * opacity));
    return c;
}

QColor ThemePalette::accent() const {
    if (!cream())
        return systemColor(QPalette::Highlight);
    return lightOrDark(isDark_, rgb(0x436850), rgb(0x7EA88B));
}

QColor ThemePalette::background() const {
    if (!cream())
        return QColor(Qt::transparent);
    return lightOrDark(isDark_, rgb(0xFBF9F5, 0.96), rgb(0x1C1E1B, 0.94));
}

QColor ThemePalette::selection() const {
    if (!cream())
        return systemColor(QPalette::Highlight, 0.14);
    return lightOrDark(isDark_, rgb(0xDCE8E0, 0.8), rgb(0x2D3A30, 0.7));
}

QColor ThemePalette::cardBackground() const {
    if (!cream())
        return systemColor(QPalette::WindowText, 0.06);
    return lightOrDark(isDark_, rgb(0xF0ECE2), rgb(0x262A25));
}

QColor ThemePalette::favorite() const {
    // Asks the palette, not isDark_, because the constructor takes the scheme separately and the
    // two may differ.
    if (!cream()) {
        // The desktop has no yellow of its own: the usual system yellow for its scheme.
        const bool systemDark = colorScheme(system_) == ColorScheme::dark;
        return systemDark ? rgb(0xFFD60A) : rgb(0xFFCC00);
    }
    return lightOrDark(isDark_, rgb(0xD97736), rgb(0xF3B562));
}

QColor ThemePalette::surface() const {
    if (!cream())
        return systemColor(QPalette::Window, 0.92);
    return lightOrDark(isDark_, rgb(0xF5F2EB, 0.95), rgb(0x222521, 0.95));
}

QColor ThemePalette::border() const {
    if (!cream())
        return systemColor(QPalette::WindowText, 0.12);
    return lightOrDark(isDark_, rgb(0xE4DED2), rgb(0x373C35));
}

QColor ThemePalette::primary() const {
    return systemColor(QPalette::WindowText);
}

QColor ThemePalette::secondary() const {
    return systemColor(QPalette::WindowText, 0.55);
}

} // namespace tandle
