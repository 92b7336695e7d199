/*
 * Lays out one row of pills and buttons once, in the constructor, then lets refresh() fill, show
 * or hide them for each new state. What to show comes from the pieces passed in, except the text
 * counts, which are read from the model. Clicks travel the other way: the toggle, Cancel and Save
 * call the model, while the link, picture and file buttons call functions the owner assigns. The
 * link shown last is kept in shownLink_, so that a click opens what the pill displays.
 */
#include "tandle/preview/QuickLookFooter.h"

#include "tandle/look/CapsulePill.h"
#include "tandle/look/Shade.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/platform/ControlText.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/presentation/CountText.h"
#include "tandle/preview/QuickLookViewModel.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace tandle {

namespace {

// refresh() puts this into the Save button's style sheet through name(), which gives #289646.
const QColor green(40, 150, 70);

} // namespace

// The pills and buttons are made without a parent; placing them in the layout of this widget makes
// them its children, so Qt deletes them with it.
QuickLookFooter::QuickLookFooter(QuickLookViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model), lines_(new CapsulePill), words_(new CapsulePill),
      characters_(new CapsulePill), colour_(new CapsulePill), link_(new CapsulePill),
      pixelSize_(new CapsulePill), fileSize_(new CapsulePill) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);
    // The pills of plain facts sit 6 pixels apart in a row of their own, the groups and buttons
    // around them 8.
    auto* facts = new QHBoxLayout;
    facts->setSpacing(6);
    for (CapsulePill* pill : {lines_, words_, characters_, pixelSize_, fileSize_})
        facts->addWidget(pill);
    row->addLayout(facts);
    row->addWidget(colour_);
    row->addWidget(link_);
    // Takes up the spare width, which keeps the pills at the left and the buttons at the right.
    row->addStretch();
    toggle_ = linkButton(QString());
    connect(toggle_, &QPushButton::clicked, this, [this] { model_.toggleShowAllText(); });
    openImage_ = linkButton(KeyGlyphs::linuxText(QStringLiteral("Open in Preview")));
    // The function is looked up at the click, so the owner may assign it after construction;
    // unset, the click does nothing.
    connect(openImage_, &QPushButton::clicked, this, [this] {
        if (onOpenImage)
            onOpenImage();
    });
    revealFile_ = linkButton(KeyGlyphs::linuxText(QStringLiteral("Open in Finder")));
    connect(revealFile_, &QPushButton::clicked, this, [this] {
        if (onRevealFile)
            onRevealFile();
    });
    cancel_ = new QPushButton(controlText(QStringLiteral("Cancel")));
    save_ = new QPushButton(controlText(QStringLiteral("Save Changes")));
    for (QPushButton* button : {cancel_, save_}) {
        // Without focus, a click on a button leaves the keyboard with the text being read or
        // edited.
        button->setFocusPolicy(Qt::NoFocus);
        QFont caption = button->font();
        caption.setPixelSize(11);
        button->setFont(caption);
    }
    connect(cancel_, &QPushButton::clicked, this, [this] { model_.cancelEditing(); });
    connect(save_, &QPushButton::clicked, this, [this] { model_.saveEdits(); });
    for (QPushButton* button : {toggle_, openImage_, revealFile_, cancel_, save_})
        row->addWidget(button);
    link_->onClick = [this] {
        if (shownLink_ && onOpenLink)
            onOpenLink(*shownLink_);
    };
}

QuickLookFooter::~QuickLookFooter() = default;

QPushButton* QuickLookFooter::linkButton(const QString& text) {
    auto* button = new QPushButton(controlText(text));
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    QFont caption = button->font();
    caption.setPixelSize(11);
    caption.setWeight(QFont::Medium);
    button->setFont(caption);
    return button;
}

// Safe to call repeatedly: each widget's visibility is set anew on every call, so nothing from an
// earlier item stays visible.
void QuickLookFooter::refresh(const QuickLookPieces& pieces, const QColor& primary,
                              const QColor& accent) {
    const QColor secondary = withOpacity(primary, 0.55);
    CapsulePill::Look fact;
    fact.foreground = secondary;
    fact.fill = withOpacity(primary, 0.04);
    fact.border = withOpacity(primary, 0.08);

    // While editing, the counts follow the text as typed, because the model's own statistics are
    // not recomputed until the edit is saved.
    std::optional<TextStatistics> stats = model_.textStats.get();
    if (pieces.content == QuickLookPieces::Content::edit)
        stats = TextStatistics::compute(model_.editText.get(),
                                        QuickLookViewModel::maxPreviewCharacters);
    // A hidden pill returns early and keeps its old look and content until it is next shown.
    const auto fill = [&](CapsulePill* pill, bool shown, const QString& symbol,
                          const QString& text) {
        pill->setVisible(shown);
        if (!shown)
            return;
        pill->setLook(fact);
        pill->setContent(symbol, text);
    };
    // Also false while a large text is still being counted, when the model has no statistics yet.
    const bool counts = pieces.statistics && stats.has_value();
    // The text is built before fill() can test its flag, so the condition is repeated here to keep
    // from reading absent statistics.
    fill(lines_, counts, QStringLiteral("text.alignleft"),
         counts ? counted(stats->lines, "line", "lines") : QString());
    fill(words_, counts, QStringLiteral("doc.plaintext"),
         counts ? counted(stats->words, "word", "words") : QString());
    fill(characters_, counts, QStringLiteral("character"),
         counts ? counted(stats->characters, "char", "chars") : QString());
    fill(pixelSize_, pieces.pixelSizePill.has_value(), QStringLiteral("aspectratio"),
         pieces.pixelSizePill.value_or(QString()));
    fill(fileSize_, pieces.fileSizePill.has_value(), QStringLiteral("internaldrive"),
         pieces.fileSizePill.value_or(QString()));

    colour_->setVisible(pieces.colour.has_value());
    if (pieces.colour) {
        // A copy, so the monospaced font and swatch do not spread to the link pill, which starts
        // from the same look.
        CapsulePill::Look swatch = fact;
        swatch.monospaced = true;
        swatch.swatch = QColor::fromRgbF(float(pieces.colour->red), float(pieces.colour->green),
                                         float(pieces.colour->blue), float(pieces.colour->alpha));
        colour_->setLook(swatch);
        colour_->setContent(QString(), QString::fromStdString(pieces.colour->hexString));
    }

    // Stored even when empty, so a former link cannot be opened.
    shownLink_ = pieces.linkPill;
    link_->setVisible(pieces.linkPill.has_value());
    if (pieces.linkPill) {
        CapsulePill::Look look = fact;
        look.medium = true;
        look.hoverForeground = accent;
        look.hoverFill = withOpacity(primary, 0.08);
        look.hoverBorder = withOpacity(primary, 0.16);
        link_->setLook(look);
        link_->setContent(QStringLiteral("safari"), QString::fromStdString(pieces.linkPill->domain),
                          QStringLiteral("arrow.up.right"));
        // The pill has room for the domain alone; the tooltip gives the whole address.
        link_->setToolTip(QStringLiteral("Open ") +
                          QString::fromStdString(pieces.linkPill->urlString));
    }

    toggle_->setVisible(pieces.fullTextToggle.has_value());
    toggle_->setText(controlText(pieces.fullTextToggle.value_or(QString())));
    // Drawn again on each refresh because the icon carries the accent colour in its pixels.
    const QIcon open = SymbolIcons::icon(QStringLiteral("arrow.up.forward.app"), accent, 11);
    openImage_->setIcon(open);
    revealFile_->setIcon(open);
    for (QPushButton* button : {toggle_, openImage_, revealFile_}) {
        QPalette shade = button->palette();
        shade.setColor(QPalette::ButtonText, accent);
        button->setPalette(shade);
    }
    openImage_->setVisible(pieces.openInPreview);
    revealFile_->setVisible(pieces.openInFinder);
    cancel_->setVisible(pieces.editButtons);
    save_->setVisible(pieces.editButtons);
    // The prominent green button: a flat fill, white text.
    save_->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                       " border-radius: 5px; padding: 3px 10px; font-weight: 500; }")
            .arg(green.name()));
}

} // namespace tandle
