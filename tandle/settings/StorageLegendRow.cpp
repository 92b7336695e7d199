/*
 * Builds one legend line from four labels and a dot, and later swaps its figures. The constructor
 * fixes the colour and title and leaves the other three labels empty until setTexts() fills them.
 * The labels themselves hold the texts, so the getters and the check for changes read them back
 * from there.
 */
#include "tandle/settings/StorageLegendRow.h"

#include "tandle/look/Motion.h"
#include "tandle/settings/SettingsForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

namespace tandle {

namespace {

QWidget* legendDot(const QColor& color) {
    auto* circle = new QLabel;
    circle->setFixedSize(8, 8);
    circle->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(color.name()));
    return circle;
}

// Hands back the label it was given, so that the call can wrap a label's creation in the
// initializer list.
QLabel* weighted(QLabel* label, QFont::Weight weight) {
    QFont font = label->font();
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

// The stack and its labels have no parent yet; adding it to the row's layout gives them one.
QVBoxLayout* lines(QLabel* upper, QLabel* lower, Qt::Alignment alignment) {
    auto* stack = new QVBoxLayout;
    stack->setSpacing(1);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(upper, 0, alignment);
    stack->addWidget(lower, 0, alignment);
    return stack;
}

} // namespace

StorageLegendRow::StorageLegendRow(const QColor& color, const QString& title, QWidget* parent)
    : QWidget(parent), title_(weighted(settings_form::label(title, 12), QFont::Medium)),
      count_(settings_form::label({}, 10, true)),
      size_(weighted(settings_form::label({}, 12), QFont::DemiBold)),
      percent_(settings_form::label({}, 10, true)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(legendDot(color), 0, Qt::AlignVCenter);
    row->addLayout(lines(title_, count_, Qt::AlignLeft));
    // The stretch takes up the spare width and pushes the figures to the trailing edge.
    row->addStretch(1);
    row->addLayout(lines(size_, percent_, Qt::AlignRight));
}

void StorageLegendRow::setTexts(const QString& count, const QString& size, const QString& percent) {
    // New figures ease in with the chart's segments.
    for (auto [label, text] : {std::pair{count_, count}, {size_, size}, {percent_, percent}}) {
        // An unchanged text is left alone, so a repeated measurement with equal figures starts no
        // fade.
        if (label->text() == text)
            continue;
        // This must be read before setText() overwrites the old text. The first fill and changes
        // made while the row is hidden appear without a fade.
        const bool replacing = !label->text().isEmpty() && isVisible();
        label->setText(text);
        if (replacing)
            fadeIn(label, motions::storageLegend());
    }
}

QString StorageLegendRow::title() const {
    return title_->text();
}
QString StorageLegendRow::count() const {
    return count_->text();
}
QString StorageLegendRow::size() const {
    return size_->text();
}
QString StorageLegendRow::percent() const {
    return percent_->text();
}

} // namespace tandle
