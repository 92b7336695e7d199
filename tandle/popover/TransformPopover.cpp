/*
 * Builds a fixed-width column of buttons, one per transform, and reports the chosen one through a
 * callback. The constructor makes all the buttons and records each beside its transform, which is
 * how button() finds them later. The surface colours start from the widget's palette and
 * setSurface replaces them; painting reads only the stored pair.
 */
#include "tandle/popover/TransformPopover.h"

#include "tandle/popover/RowContent.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tandle {

namespace {

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Without this QLabel guesses the format, and a text that looks like markup would be rendered
    // as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

QFrame* popupDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    return line;
}

TransformPopover::TransformPopover(std::function<void(RowTransform)> onChoose, QWidget* parent)
    : QFrame(parent), onChoose_(std::move(onChoose)) {
    setFixedWidth(popoverWidth);
    const QColor ink = palette().color(QPalette::WindowText);
    QColor secondary = ink;
    secondary.setAlphaF(0.55f);
    // These colours hold until setSurface is called, so the popover can be painted without it.
    fill_ = palette().color(QPalette::Window);
    border_ = secondary;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    column->addWidget(plainLabel(QStringLiteral("Transform Text"),
                                 RowFonts::sized(13, QFont::DemiBold), ink, this));
    column->addSpacing(2);

    // Capturing by reference is fine for this helper, which is used only while the constructor
    // runs. The click handler inside lives on, so it copies the transform.
    auto addButton = [&](QBoxLayout* into, RowTransform transform, const QString& symbol) {
        ChipButton::Look look;
        look.leadingSymbol = symbol;
        look.symbolPixels = 12;
        look.title = transformTitle(transform);
        look.ink = ink;
        // No fill, outline or side padding makes the button read as a plain row. The expanding
        // policy below stretches its click area over the column: 220 less two margins of 12 leaves
        // 196.
        look.fill = Qt::transparent;
        look.stroke = Qt::transparent;
        look.font = RowFonts::sized(12);
        look.padX = 0;
        look.padY = 1;
        look.capsule = false;
        auto* button = new ChipButton(look, this);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(button, &QAbstractButton::clicked, this, [this, transform] {
            // An empty callback is allowed, and the click then does nothing. The popover does not
            // close itself on a choice.
            if (onChoose_)
                onChoose_(transform);
        });
        buttons_.emplace_back(transform, button);
        into->addWidget(button);
    };
    addButton(column, RowTransform::cleanPlainText, QStringLiteral("text.alignleft"));

    // The transforms parameter is auto because the arrays differ in length and therefore in type.
    // The buttons sit in a layout of their own, spaced 4 apart instead of the column's 6.
    auto addGroup = [&](const QString& title, auto transforms) {
        column->addWidget(popupDivider(this));
        column->addWidget(plainLabel(title, RowFonts::caption(), secondary, this));
        auto* group = new QVBoxLayout;
        group->setSpacing(4);
        for (RowTransform transform : transforms)
            addButton(group, transform, {});
        column->addLayout(group);
    };
    addGroup(QStringLiteral("Change Case"), changeCaseTransforms);
    addGroup(QStringLiteral("JSON"), jsonTransforms);
    addGroup(QStringLiteral("URL"), urlTransforms);
}

// The constructor adds a button for all ten transforms, so null comes back only for a value
// outside the enum. The popover owns the button.
QAbstractButton* TransformPopover::button(RowTransform transform) const {
    for (const auto& [t, button] : buttons_)
        if (t == transform)
            return button;
    return nullptr;
}

void TransformPopover::setSurface(const QColor& fill, const QColor& border) {
    // Opaque, so the rows under the popover never show through its labels.
    const QColor base = palette().color(QPalette::Window);
    // Each channel is mixed by the fill's opacity: red 0.8 at alpha 0.25 over a base red of 0.4
    // gives 0.2 + 0.3 = 0.5. The result has full alpha, and the base's own alpha is not used.
    const double a = fill.alphaF();
    fill_ = QColor::fromRgbF(static_cast<float>(fill.redF() * a + base.redF() * (1 - a)),
                             static_cast<float>(fill.greenF() * a + base.greenF() * (1 - a)),
                             static_cast<float>(fill.blueF() * a + base.blueF() * (1 - a)));
    border_ = border;
    update();
}

void TransformPopover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The inset keeps the whole outline inside the widget, where it is not clipped.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(shape, fill_);
    painter.setPen(QPen(border_, 0.5));
    painter.drawPath(shape);
}

} // namespace tandle
