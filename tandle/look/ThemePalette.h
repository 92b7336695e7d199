#pragma once

#include "tandle/look/AppTheme.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace tandle {

enum class ColorScheme { light, dark };

// The colours of one theme in one colour scheme, built afresh for every drawing. Under the classic
// theme each role is a colour of the system palette (which follows the desktop's light or dark
// scheme by itself, so `isDark` plays no part); under the cream theme a fixed sRGB colour.
class ThemePalette {
public:
    ThemePalette(AppTheme theme, ColorScheme scheme,
                 const QPalette& system = QGuiApplication::palette());

    // What a themed view draws with: the stored "appTheme" text and the desktop's scheme.
    static ThemePalette forSetting(const QString& storedTheme,
                                   const QPalette& system = QGuiApplication::palette());

    // Qt 6.4 does not report the desktop's scheme, so it is read from the palette itself: dark
    // when the window background is darker than its text.
    static ColorScheme colorScheme(const QPalette& system);

    bool isDark() const { return isDark_; }
    AppTheme theme() const { return theme_; }
    // Differs whenever a role differs: the theme, the scheme and the system colours the roles are
    // made of. Views that keep what they drew compare it to know when to draw anew.
    QString key() const;

    QColor accent() const;
    QColor background() const;
    QColor selection() const;
    QColor cardBackground() const;
    QColor favorite() const;
    QColor surface() const;
    QColor border() const;

    // The system's label colours, which the themed views pair with the roles above.
    QColor primary() const;
    QColor secondary() const;

private:
    bool cream() const { return theme_ == AppTheme::tandleCream; }
    QColor systemColor(QPalette::ColorRole role, double opacity = 1.0) const;

    bool isDark_;
    AppTheme theme_;
    QPalette system_;
};

} // namespace tandle
