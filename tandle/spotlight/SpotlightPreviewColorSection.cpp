/*
 * Builds the panel for a detected colour: a swatch with its hex code, and a row of chips that each
 * copy one notation. A click writes to the clipboard and stores the format's label in the model
 * state. The checkmark is picked from that state while the section is being built, so a chip
 * changes its glyph only when the section is built again. A delayed task on the main thread takes
 * the label back out of the state.
 */
#include "tandle/spotlight/SpotlightPreviewPane.h"

#include "core/support/Executor.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/presentation/SidewaysScroll.h"
#include "tandle/spotlight/SpotlightColorFormats.h"
#include "tandle/spotlight/SpotlightHUDModel.h"
#include "tandle/spotlight/SpotlightPreviewStyle.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

// The preview pane's colour section: the swatch with its code and hint, and the chips that copy
// the colour's notations.
namespace tandle {

namespace {

using namespace spotlight_preview_style;

// How long a copied label stays in the state before the delayed task may clear it.
constexpr double copiedColorSeconds = 1.5;

} // namespace

// The returned box is created without a parent, so the caller has to put it into a widget tree.
// Everything inside ends up owned by the box.
QWidget* SpotlightPreviewPane::colorSection(const DetectedColor& color) {
    const ThemePalette theme = ThemePalette::forSetting(model_.appTheme(), palette());
    const QColor primary = palette().color(QPalette::WindowText);
    auto* box = new FaintPanel(0.03);
    box->setObjectName(QStringLiteral("colorSection"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* swatch = new QLabel(box);
    swatch->setFixedSize(48, 48);
    // The channels are fractions from 0 to 1, as fromRgbF expects: 1, 0.5, 0 becomes 255, 128, 0.
    // Alpha goes to rgba separately, so a translucent colour lets the panel show through.
    swatch->setStyleSheet(
        QStringLiteral("background: %1; border: 1px solid %2; border-radius: 8px;")
            .arg(rgba(QColor::fromRgbF(float(color.red), float(color.green), float(color.blue)),
                      color.alpha),
                 rgba(primary, 0.18)));
    header->addWidget(swatch);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* hex = new QLabel(QString::fromStdString(color.hexString), box);
    hex->setFont(sized(font(), 14, QFont::Bold, true));
    auto* hint = new QLabel(QStringLiteral("Detected Color • Tap format chip to copy"), box);
    hint->setFont(sized(font(), 10.5, QFont::Normal));
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondary().name()));
    texts->addWidget(hex);
    texts->addWidget(hint);
    header->addLayout(texts);
    header->addStretch(1);
    column->addLayout(header);

    auto* chips = new QWidget;
    auto* row = new QHBoxLayout(chips);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const std::optional<std::string>& copied = model_.state().copiedColorFormat;
    for (const SpotlightColorFormat& format : spotlightColorFormats(color)) {
        // With no label stored no chip matches, and otherwise only the chip carrying that label
        // gets the checkmark.
        const bool isCopied = copied && QString::fromStdString(*copied) == format.label;
        // The label and the value in their own fonts and colours, then the copy glyph.
        auto* chip = new QPushButton;
        chip->setObjectName(QStringLiteral("colorChip") + format.label);
        chip->setFlat(true);
        chip->setFocusPolicy(Qt::NoFocus);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setToolTip(QStringLiteral("Copy %1 format: %2").arg(format.label, format.value));
        chip->setProperty("showsCheckmark", isCopied);
        chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; "
                                           "border-radius: 5px; }")
                                .arg(rgba(primary, 0.05)));
        auto* parts = new QHBoxLayout(chip);
        parts->setContentsMargins(7, 4, 7, 4);
        parts->setSpacing(4);
        auto* label = new QLabel(format.label, chip);
        label->setObjectName(QStringLiteral("colorChipLabel"));
        label->setFont(sized(font(), 10, QFont::Bold, true));
        label->setStyleSheet(
            QStringLiteral("color: %1; background: transparent;").arg(theme.accent().name()));
        auto* value = new QLabel(format.value, chip);
        value->setObjectName(QStringLiteral("colorChipValue"));
        // Keeps the notation literal instead of letting the label guess at markup.
        value->setTextFormat(Qt::PlainText);
        value->setFont(sized(font(), 10.5, QFont::Normal, true));
        value->setStyleSheet(
            QStringLiteral("color: %1; background: transparent;").arg(primary.name()));
        auto* glyph = new QLabel(chip);
        glyph->setObjectName(QStringLiteral("colorChipGlyph"));
        QColor faint = theme.secondary();
        // Scales the alpha the theme colour already has: 0.5 becomes 0.3.
        faint.setAlphaF(faint.alphaF() * 0.6f);
        // The device pixel ratio is passed along so that the small glyph is rendered for the
        // screen's scale.
        glyph->setPixmap(isCopied ? SymbolIcons::pixmap(QStringLiteral("checkmark"), 9,
                                                        QColor(52, 199, 89), devicePixelRatioF())
                                  : SymbolIcons::pixmap(QStringLiteral("doc.on.doc"), 9, faint,
                                                        devicePixelRatioF()));
        parts->addWidget(label);
        parts->addWidget(value);
        parts->addWidget(glyph);
        // A push button's size hint covers its own text and icon, which are both empty here, and
        // not a layout placed on it. Without this minimum the labels inside would be squeezed.
        chip->setMinimumSize(parts->sizeHint());
        // Straight to the clipboard: the monitor records the notation as an outside copy.
        connect(chip, &QPushButton::clicked, this, [this, format] {
            QApplication::clipboard()->setText(format.value);
            const std::string label = format.label.toStdString();
            model_.update([&label](SpotlightHUDState& s) { s.copiedColorFormat = label; });
            // The label is captured by value here, as the task runs after the click handler has
            // returned.
            executor_.postMainAfter(copiedColorSeconds, [this, alive = alive_, label] {
                // The alive flag is tested first, so nothing is reached through this once the pane
                // is gone. The label test protects a newer copy: with HSL copied at 0 s and
                // SwiftUI at 1 s, the task at 1.5 s finds SwiftUI and leaves it, and the one at
                // 2.5 s clears it.
                if (*alive && model_.state().copiedColorFormat == label)
                    model_.update([](SpotlightHUDState& s) { s.copiedColorFormat.reset(); });
            });
        });
        row->addWidget(chip);
    }
    // Takes up spare width, so a few short chips stay on the left instead of spreading out.
    row->addStretch(1);
    // Wider than the pane (the HSL and SwiftUI notations), the row scrolls sideways.
    auto* scroller = new SidewaysScroll(chips, box);
    scroller->setObjectName(QStringLiteral("colorChipScroll"));
    column->addWidget(scroller);
    return box;
}

} // namespace tandle
