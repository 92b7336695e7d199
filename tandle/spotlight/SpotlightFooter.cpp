/*
 * Builds the footer's widgets once and afterwards brings them in line with the model in sync().
 * Two memories keep that cheap: shownStaged_ tells which set of hints is up, and shownKey_ tells
 * which count text and theme colours are. The hints are replaced as a whole, while the count, the
 * badge and the settings button are only restyled. Clicks on the button go straight to the model.
 */
#include "tandle/spotlight/SpotlightFooter.h"

#include "tandle/look/Shade.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/spotlight/SpotlightFooterContent.h"
#include "tandle/spotlight/SpotlightHUDModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace tandle {

SpotlightFooter::SpotlightFooter(SpotlightHUDModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    hints_ = new QWidget(this);
    hintRow_ = new QHBoxLayout(hints_);
    hintRow_->setContentsMargins(0, 0, 0, 0);
    hintRow_->setSpacing(12);
    row->addWidget(hints_);
    row->addStretch(1);
    beta_ = new QLabel(QStringLiteral("BETA"), this);
    beta_->setFont(pixelSized(font(), 8, QFont::Bold));
    beta_->setStyleSheet(QStringLiteral("color: rgb(255,149,0); background: rgba(255,149,0,0.15);"
                                        "border-radius: 6px; padding: 1px 4px;"));
    row->addWidget(beta_);
    count_ = new QLabel(this);
    row->addWidget(count_);
    settings_ = new QToolButton(this);
    settings_->setObjectName(QStringLiteral("footerSettingsButton"));
    settings_->setAutoRaise(true);
    // A click on the button leaves the keyboard focus where it was.
    settings_->setFocusPolicy(Qt::NoFocus);
    settings_->setFixedSize(18, 18);
    settings_->setToolTip(KeyGlyphs::linuxText(QStringLiteral("Settings (⌘,)")));
    connect(settings_, &QToolButton::clicked, this, [this] { model_.openSettings(); });
    row->addWidget(settings_);
    // Fills the row for the first time: shownStaged_ starts at -1, which equals neither 0 nor 1,
    // so the hints are built whatever the state.
    sync();
}

void SpotlightFooter::sync() {
    const SpotlightHUDState& s = model_.state();
    const std::size_t staged = std::size_t(s.staging.count());
    const bool isStaged = staged >= 2;
    // Hints depend only on which side of two the picks are: going from 2 to 3 keeps them, going
    // from 2 to 1 replaces them.
    if (shownStaged_ != int(isStaged))
        rebuildHints(isStaged);
    const ThemePalette theme = ThemePalette::forSetting(model_.appTheme(), palette());
    const QString text = spotlight_footer::countText(staged, s.displayedItems.size());
    // The colours are part of the key so that a theme change with an unchanged count still
    // restyles. The staged state needs no part of its own, since the wording differs: "2 staged"
    // never equals "2 clips". Whatever is set below the check must depend on nothing outside this
    // key.
    const QString key = text + theme.accent().name() + theme.secondary().name();
    if (key == shownKey_)
        return;
    shownKey_ = key;
    count_->setText(text);
    count_->setFont(pixelSized(font(), 11, isStaged ? QFont::Medium : QFont::Normal));
    count_->setStyleSheet(
        QStringLiteral("color: %1;").arg((isStaged ? theme.accent() : theme.secondary()).name()));
    beta_->setVisible(spotlight_footer::showsBeta(staged));
    settings_->setIcon(SymbolIcons::icon(QStringLiteral("gearshape"), theme.secondary(), 14));
}

void SpotlightFooter::rebuildHints(bool staged) {
    shownStaged_ = int(staged);
    // takeAt() hands over the layout item but not its widget, so both are deleted. The widget is
    // the pair and takes its key cap and label with it.
    while (QLayoutItem* item = hintRow_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const ThemePalette theme = ThemePalette::forSetting(model_.appTheme(), palette());
    // Every count from two up gives the same hints, so 2 and 0 are enough to ask for either set.
    for (const spotlight_footer::Hint& hint : spotlight_footer::hints(staged ? 2 : 0)) {
        auto* pair = new QWidget(hints_);
        auto* pairRow = new QHBoxLayout(pair);
        pairRow->setContentsMargins(0, 0, 0, 0);
        pairRow->setSpacing(4);
        auto* cap = new QLabel(hint.keyCap, pair);
        QFont capFont = pixelSized(font(), 10, QFont::DemiBold);
        // Guides the font matching where no family called "monospace" is found.
        capFont.setStyleHint(QFont::Monospace);
        capFont.setFamily(QStringLiteral("monospace"));
        cap->setFont(capFont);
        // A label otherwise guesses whether its text is rich text; key names must show exactly as
        // they are.
        cap->setTextFormat(Qt::PlainText);
        cap->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px; padding: 1px 4px;")
                               .arg(styleSheetColor(palette().color(QPalette::WindowText), 0.08)));
        auto* label = new QLabel(hint.label, pair);
        label->setObjectName(QStringLiteral("hintLabel"));
        label->setFont(pixelSized(font(), 10, QFont::Normal));
        label->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondary().name()));
        pairRow->addWidget(cap);
        pairRow->addWidget(label);
        hintRow_->addWidget(pair);
    }
}

// Searches by object name, which the key caps do not have, and through the pairs, since the labels
// are not direct children of hints_. Children are listed in the order they were created, which is
// the order in the row.
QStringList SpotlightFooter::hintLabels() const {
    QStringList labels;
    for (const QLabel* label : hints_->findChildren<QLabel*>(QStringLiteral("hintLabel")))
        labels << label->text();
    return labels;
}

} // namespace tandle
