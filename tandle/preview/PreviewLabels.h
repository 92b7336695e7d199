#pragma once

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QString>

// The labels the preview windows build: plain text only, so a copied item's text is never read
// as markup.
namespace tandle {

inline QLabel* plainLabel(const QString& text = QString()) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The label's text in `colour`.
inline void inkLabel(QLabel* label, const QColor& colour) {
    QPalette shade = label->palette();
    shade.setColor(QPalette::WindowText, colour);
    label->setPalette(shade);
}

// The widget's text and button text in `colour`.
inline void ink(QWidget* widget, const QColor& colour) {
    QPalette shade = widget->palette();
    shade.setColor(QPalette::WindowText, colour);
    shade.setColor(QPalette::ButtonText, colour);
    widget->setPalette(shade);
}

} // namespace tandle
