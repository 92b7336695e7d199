/*
 * Creates the widgets of a multi-selection pane once, in the constructor, and fills them from the
 * panel model in sync. Button and chip clicks only call the model; the pane shows the result at
 * the next sync. That method builds a key from delimiter, theme and picks, compares it with the
 * key of the last build and returns early when they match. A rebuild replaces the picked chips and
 * the merged document, while the buttons, the delimiter chips and the scroll area stay and are
 * only restyled.
 */
#include "tandle/spotlight/SpotlightMultiSelectionPane.h"

#include "tandle/look/Shade.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/platform/ControlText.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/spotlight/SpotlightChip.h"
#include "tandle/spotlight/SpotlightHUDModel.h"
#include "tandle/spotlight/SpotlightMergedText.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>

namespace tandle {

namespace {

// Writes "#AARRGGBB", which Qt style sheets accept, so the faint backgrounds made with faded keep
// their alpha. Plain name() would give "#RRGGBB" and paint them solid: white at half alpha comes
// out as "#80ffffff".
QString css(const QColor& color) {
    return color.name(QColor::HexArgb);
}

// Stands in for the source name on a chip whose item has no sourceAppName.
QString kindTitle(ItemKind kind) {
    switch (kind) {
    case ItemKind::text:
        return QStringLiteral("Text");
    case ItemKind::image:
        return QStringLiteral("Image");
    case ItemKind::file:
        return QStringLiteral("File");
    }
    return {};
}

// A picked item's capsule: number, icon, source name, and an "xmark" that unpicks it.
class PickedChip : public QWidget {
public:
    // The position counts from zero and is shown plus one, which matches the badge numbers in the
    // merged preview. The chip keeps its own copy of the palette because paintEvent runs long
    // after the caller's palette is gone.
    PickedChip(int position, const ClipboardItem& item, const QImage& icon,
               const ThemePalette& palette, std::function<void()> unpick, QWidget* parent)
        : QWidget(parent), palette_(palette) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(7, 3, 7, 3);
        row->setSpacing(5);
        auto* number = new QLabel(QString::number(position + 1), this);
        number->setFixedSize(15, 15);
        number->setAlignment(Qt::AlignCenter);
        number->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; "
                                             "border-radius: 7px; font-weight: bold; "
                                             "font-size: 9px; }")
                                  .arg(css(palette.accent())));
        row->addWidget(number);
        // Without an icon no label is added, so the name moves up to the number instead of leaving
        // a 12 pixel hole.
        if (!icon.isNull()) {
            auto* picture = new QLabel(this);
            picture->setFixedSize(12, 12);
            picture->setScaledContents(true);
            picture->setPixmap(QPixmap::fromImage(icon));
            row->addWidget(picture);
        }
        auto* name = new QLabel(this);
        // QLabel guesses the format by default; a source name that looks like markup has to appear
        // as written.
        name->setTextFormat(Qt::PlainText);
        name->setText(item.sourceAppName ? QString::fromStdString(*item.sourceAppName)
                                         : kindTitle(item.kind));
        name->setStyleSheet(QStringLiteral("QLabel { font-size: 10.5px; font-weight: 500; "
                                           "color: %1; }")
                                .arg(css(palette.primary())));
        row->addWidget(name);
        auto* remove = new QToolButton(this);
        remove->setObjectName(QStringLiteral("unpick"));
        remove->setAutoRaise(true);
        remove->setFocusPolicy(Qt::NoFocus);
        remove->setIcon(SymbolIcons::icon(QStringLiteral("xmark"), palette.secondary(), 8));
        remove->setIconSize(QSize(8, 8));
        // With the chip as context object, the connection ends when the chip is deleted.
        connect(remove, &QToolButton::clicked, this, std::move(unpick));
        row->addWidget(remove);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset is half the 0.5 pen width, so the outline is not cut off at the widget's edge.
        // A chip 21 high gets a capsule of 20.5 and a corner radius of 10.25, which makes the ends
        // full half circles.
        const QRectF capsule = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
        p.setBrush(faded(palette_.primary(), 0.05));
        p.setPen(QPen(faded(palette_.primary(), 0.08), 0.5));
        p.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    }

private:
    ThemePalette palette_;
};

// Gives the pane's buttons their common setup; text, colours and icons come from the callers.
// Without a focus policy, a click leaves the keyboard focus where it was. The Minimum policy lets
// a button grow but not shrink below its size hint.
QPushButton* actionButton(QWidget* parent, const char* name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    return button;
}

} // namespace

// The panel is held by reference and used by the click handlers, so it must outlive the pane. The
// icon lookup may be empty. The header and the three bottom buttons have no text until the first
// sync.
SpotlightMultiSelectionPane::SpotlightMultiSelectionPane(SpotlightHUDModel& panel, IconLookup icon,
                                                         QWidget* parent)
    : QWidget(parent), panel_(panel), icon_(std::move(icon)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* headerRow = new QHBoxLayout;
    headerRow->setSpacing(8);
    header_ = new QLabel(this);
    header_->setObjectName(QStringLiteral("pickCount"));
    headerRow->addWidget(header_);
    headerRow->addStretch(1);
    deselect_ = actionButton(this, "deselectAll");
    deselect_->setText(controlText(KeyGlyphs::linuxText(QStringLiteral("Deselect All (⌘D)"))));
    connect(deselect_, &QPushButton::clicked, this, [this] { panel_.clearPicks(); });
    headerRow->addWidget(deselect_);
    column->addLayout(headerRow);

    auto* chipsRow = new QHBoxLayout;
    chipsRow->setSpacing(6);
    // The chips are stored in the order of allPasteDelimiters. sync uses one index for both lists,
    // so a chip added, skipped or moved here would show another delimiter's title than the one its
    // click sets.
    for (PasteDelimiter delimiter : allPasteDelimiters) {
        auto* chip = new SpotlightChip({}, this);
        chip->setObjectName(delimiterTitle(delimiter));
        connect(chip, &QAbstractButton::clicked, this,
                [this, delimiter] { panel_.setPasteAllDelimiter(delimiter); });
        chipsRow->addWidget(chip);
        delimiters_.push_back(chip);
    }
    chipsRow->addStretch(1);
    column->addLayout(chipsRow);

    auto* stripScroll = new QScrollArea(this);
    stripScroll->setFrameShape(QFrame::NoFrame);
    stripScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stripScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stripScroll->setWidgetResizable(true);
    stripScroll->setFixedHeight(24);
    stripScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // Created without a parent, since setWidget below hands it to the scroll area, which then owns
    // it.
    strip_ = new QWidget;
    auto* stripRow = new QHBoxLayout(strip_);
    stripRow->setContentsMargins(0, 0, 0, 0);
    stripRow->setSpacing(6);
    // This stretch stays the last entry of the row. Picked chips are inserted in front of it and
    // so stay packed to the left.
    stripRow->addStretch(1);
    stripScroll->setWidget(strip_);
    // setWidget turns the strip's background filling on; it lies on the pane.
    strip_->setAutoFillBackground(false);
    stripScroll->viewport()->setAutoFillBackground(false);
    column->addWidget(stripScroll);

    merged_ = new QTextEdit(this);
    merged_->setObjectName(QStringLiteral("mergedText"));
    merged_->setReadOnly(true); // selectable, so parts of it can be copied
    // Without wrapping, only a real line break starts a new line in the preview, and long lines
    // scroll sideways.
    merged_->setLineWrapMode(QTextEdit::NoWrap);
    merged_->setFrameShape(QFrame::NoFrame);
    merged_->setFocusPolicy(Qt::ClickFocus);
    // The stretch factor gives the preview the height that the other rows leave over.
    column->addWidget(merged_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    stack_ = actionButton(this, "pasteStack");
    loop_ = actionButton(this, "loopStack");
    loop_->setToolTip(KeyGlyphs::linuxText(QStringLiteral("Paste continuously in a cycle (⌘L)")));
    pasteAll_ = actionButton(this, "pasteAll");
    connect(stack_, &QPushButton::clicked, this, [this] { panel_.startPasteStack(false); });
    connect(loop_, &QPushButton::clicked, this, [this] { panel_.startPasteStack(true); });
    connect(pasteAll_, &QPushButton::clicked, this, [this] { panel_.pasteAllPicked(); });
    buttons->addWidget(stack_);
    buttons->addWidget(loop_);
    buttons->addStretch(1);
    buttons->addWidget(pasteAll_);
    column->addLayout(buttons);
}

// Replaces all picked chips. The scroll strip and its row are kept, and the new chips take the
// theme colours valid now.
void SpotlightMultiSelectionPane::buildPickedChips(const std::vector<ClipboardItem>& items) {
    // Deleting a widget also takes it out of its layout. Afterwards only the trailing stretch is
    // left, so inserting at 0, 1, 2 gives pick order again.
    for (QWidget* chip : picked_)
        delete chip;
    picked_.clear();
    const ThemePalette palette = ThemePalette::forSetting(panel_.appTheme(), this->palette());
    // The cast holds because the constructor gives strip_ a QHBoxLayout; another layout type there
    // would break it.
    auto* row = static_cast<QHBoxLayout*>(strip_->layout());
    for (std::size_t p = 0; p < items.size(); ++p) {
        const ClipboardItem& item = items[p];
        // The handler copies the id, not a reference to the item: the list belongs to the caller
        // and is gone by the time of a click. An empty lookup leads to a null image, which the
        // chip leaves out.
        auto* chip = new PickedChip(
            int(p), item, icon_ ? icon_(item) : QImage(), palette,
            [this, id = item.id] { panel_.togglePick(id); }, strip_);
        row->insertWidget(int(p), chip);
        picked_.push_back(chip);
    }
}

// Cheap to call often, as an unchanged key ends it before the items are fetched. The key has at
// least the "|" in it, so it never equals the empty builtKey_ of a new or invalidated pane, and
// that pane is built in full.
void SpotlightMultiSelectionPane::sync() {
    QString key = panel_.pasteAllDelimiterRaw() + QLatin1Char('|') + panel_.appTheme();
    // The ids go in by pick order, so the same items picked in another order also cause a rebuild.
    // Item content is not part of the key; a change to it needs invalidate first.
    for (const Uuid& id : panel_.state().staging.picks())
        key += QString::fromStdString(id.toString());
    if (key == builtKey_)
        return;
    builtKey_ = key;
    const ThemePalette palette = ThemePalette::forSetting(panel_.appTheme(), this->palette());
    const std::vector<ClipboardItem> items = panel_.pickedItems();
    // The stack buttons count the picked ids, while the header and "Paste All" count the items
    // that pickedItems returned.
    const auto stackCount = qlonglong(panel_.state().staging.picks().size());
    const PasteDelimiter current = panel_.pasteAllDelimiter();

    header_->setText(QStringLiteral("%1 items selected").arg(qlonglong(items.size())));
    header_->setStyleSheet(
        QStringLiteral("QLabel { font-size: 13px; font-weight: 600; color: %1; }")
            .arg(css(palette.primary())));
    deselect_->setStyleSheet(
        QStringLiteral("QPushButton { font-size: 11px; color: %1; border: 0; }")
            .arg(css(palette.accent())));

    // Each chip gets a complete new look, so the previously chosen one loses its highlight without
    // extra bookkeeping.
    for (std::size_t i = 0; i < delimiters_.size(); ++i) {
        SpotlightChip::Look look;
        look.title = delimiterTitle(allPasteDelimiters[i]);
        look.detail = delimiterSign(allPasteDelimiters[i]);
        look.detailMonospaced = true;
        look.detailOpacity = 0.7;
        look.titlePixels = 11;
        look.chosen = allPasteDelimiters[i] == current;
        look.accent = palette.accent();
        look.primary = palette.primary();
        look.textColor = palette.secondary();
        delimiters_[i]->setLook(std::move(look));
    }
    buildPickedChips(items);

    // The merged preview, built afresh from its runs.
    merged_->clear();
    merged_->setStyleSheet(QStringLiteral("QTextEdit { background: %1; border-radius: 8px; "
                                          "padding: 10px; color: %2; }")
                               .arg(css(faded(palette.primary(), 0.03)), css(palette.primary())));
    // This cursor edits the document directly and is separate from the one the user selects with.
    QTextCursor cursor(merged_->document());
    QTextBlockFormat block;
    // LineDistanceHeight adds 6 pixels between lines rather than setting the line height itself.
    block.setLineHeight(6, QTextBlockFormat::LineDistanceHeight);
    // The cleared document already has one block, which needs the spacing set by hand; later
    // blocks get it through insertBlock.
    cursor.setBlockFormat(block);
    for (const MergedRun& run : mergedPreviewRuns(items, current)) {
        // The format starts empty for each run, so a badge's or mark's background does not spill
        // into the text after it.
        QTextCharFormat format;
        QFont font = this->font();
        switch (run.kind) {
        case MergedRun::Kind::badge:
            font.setPixelSize(10);
            font.setBold(true);
            format.setForeground(Qt::white);
            format.setBackground(palette.accent());
            break;
        case MergedRun::Kind::spacer:
            font.setPixelSize(12);
            break;
        case MergedRun::Kind::content:
            font.setPixelSize(13);
            format.setForeground(palette.primary());
            break;
        case MergedRun::Kind::mark:
            // Replaces the whole font, so it has to come before the size and weight are set.
            font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            font.setPixelSize(11);
            font.setBold(true);
            format.setForeground(palette.accent());
            format.setBackground(faded(palette.accent(), 0.18));
            break;
        case MergedRun::Kind::lineBreak:
            // Starts a block with the same spacing and a plain character format. The continue goes
            // on with the next run, so the "\n" held by this one is not inserted as well.
            cursor.insertBlock(block, QTextCharFormat());
            continue;
        }
        format.setFont(font);
        // Plain text: user text is never read as markup.
        cursor.insertText(run.text, format);
    }

    stack_->setText(
        controlText(KeyGlyphs::linuxText(QStringLiteral("Paste Stack (%1) (⌘S)").arg(stackCount))));
    loop_->setText(
        controlText(KeyGlyphs::linuxText(QStringLiteral("Loop Stack (%1) (⌘L)").arg(stackCount))));
    pasteAll_->setText(
        KeyGlyphs::linuxText(QStringLiteral("Paste All (%1) (↵)").arg(qlonglong(items.size()))));
    stack_->setIcon(
        SymbolIcons::icon(QStringLiteral("arrow.forward.to.line"), palette.accent(), 12));
    loop_->setIcon(SymbolIcons::icon(QStringLiteral("repeat"), palette.accent(), 12));
    pasteAll_->setIcon(SymbolIcons::icon(QStringLiteral("doc.on.clipboard"), Qt::white, 12));
    for (QPushButton* button : {stack_, loop_, pasteAll_}) {
        button->setIconSize(QSize(12, 12));
        // The font goes through setFont so that the size hint measures the text as drawn.
        QFont font = this->font();
        // 11.5 and 12.5 rounded down: "Ctrl+S" is wider than its glyph, and all three must fit.
        font.setPixelSize(button == pasteAll_ ? 12 : 11);
        font.setWeight(button == pasteAll_ ? QFont::DemiBold : QFont::Medium);
        button->setFont(font);
        // The style's hint leaves out part of the padding: room for icon, gap, text and padding.
        const int padding = button == pasteAll_ ? 14 : 9;
        // Adds icon (12), gap (4) and padding on both sides to the text width: a text of 80 pixels
        // gives 80 + 12 + 4 + 18 = 114, or 124 for "Paste All" with its padding of 14. The
        // paddings repeat those in the style sheets below, so change them together.
        button->setMinimumWidth(QFontMetrics(font).horizontalAdvance(button->text()) + 12 + 4 +
                                2 * padding);
    }
    const QString tinted =
        QStringLiteral("QPushButton { background: %1; color: %2; border: 0; border-radius: 6px; "
                       "padding: 6px 9px; font-size: 11.5px; font-weight: 500; }");
    // arg returns a new string and leaves the template as it was, so both stack buttons can fill
    // it.
    stack_->setStyleSheet(tinted.arg(css(faded(palette.accent(), 0.12)), css(palette.accent())));
    loop_->setStyleSheet(tinted.arg(css(faded(palette.accent(), 0.12)), css(palette.accent())));
    pasteAll_->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: 0; "
                       "border-radius: 6px; padding: 6px 14px; }")
            .arg(css(palette.accent())));
}

} // namespace tandle
