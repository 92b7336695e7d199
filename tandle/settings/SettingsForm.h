#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace tandle {

// The grouped form of the settings pages: titled sections of rows on a card, with an optional
// footer under the card. Texts pass through the desktop's names for keys and places.
namespace settings_form {

// A page: sections stacked from the top with the form's margins, inside a scroll area.
QWidget* page(QWidget* content);

// A section appended to `form`; returns the layout its rows go into.
QVBoxLayout* addSection(QVBoxLayout& form, const QString& title, const QString& footer = {});

// A label in the system font at `pixelSize`, in the secondary colour when asked.
QLabel* label(const QString& text, int pixelSize, bool secondary = false,
              QWidget* parent = nullptr);

// The colours the pages draw with.
QColor primary(const QWidget& widget);
QColor secondary(const QWidget& widget);
QColor accent(const QWidget& widget);

} // namespace settings_form

} // namespace tandle
