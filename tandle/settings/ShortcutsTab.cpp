/*
 * Builds the settings page for the summon shortcut, the history's display style and the window
 * placement, and ties the last two to the stored defaults. A clicked card or a picked placement is
 * written to the defaults, and refresh then reads the stored values back into the controls. The
 * defaults' changed signal runs the same refresh, so a change made elsewhere shows here too. The
 * shortcut row works apart from this, through the recorder and the hot-key centre.
 */
#include "tandle/settings/ShortcutsTab.h"

#include "tandle/platform/DefaultsKeys.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/settings/DisplayStyleCard.h"
#include "tandle/settings/SettingsForm.h"
#include "tandle/settings/SettingsModel.h"
#include "tandle/settings/ShortcutRecorderView.h"
#include "tandle/system/HotkeyCenter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tandle {

namespace {

QString shortcutsKey(const char* name) {
    return QString::fromLatin1(name);
}

// The title is what the picker shows; the value is kept as the item's data and is what gets
// stored.
struct Placement {
    const char* title;
    const char* value;
};
// The order matters: refresh falls back to index 0, so the pointer entry has to stay first.
constexpr Placement placements[] = {{"At mouse pointer", "fullAtPointer"},
                                    {"Remembered screen position", "rememberedFull"}};

} // namespace

ShortcutsTab::ShortcutsTab(SettingsModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("shortcutsPage"));
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(20, 12, 20, 20);
    form->setSpacing(6);

    QVBoxLayout* rows = settings_form::addSection(*form, QStringLiteral("Global Shortcut"),
                                                  QString::fromUtf8(shortcutFooter));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Shortcut")));
    row->addStretch(1);
    const SettingsServices& services = model_.services();
    // The recorder needs both services. Without either one recorder_ stays null, so callers of
    // recorder() must check it.
    if (services.hotkey && services.executor) {
        recorder_ = new ShortcutRecorderView(*services.hotkey, *services.executor);
        row->addWidget(recorder_);
    } else {
        auto* none = settings_form::label(QStringLiteral("Unavailable on this desktop"), 12, true);
        none->setObjectName(QStringLiteral("shortcutUnavailable"));
        row->addWidget(none);
    }
    rows->addLayout(row);

    rows = settings_form::addSection(*form, QStringLiteral("Display Style"),
                                     QString::fromUtf8(displayStyleFooter));
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 4, 0, 4);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    int column = 0;
    // One card for each offered style, side by side in columns of equal stretch. The lambda copies
    // the style, since the loop variable is gone by the time of a click.
    for (DisplayStyle style : offeredDisplayStyles) {
        auto* card = new DisplayStyleCard(style);
        connect(card, &QAbstractButton::clicked, this,
                [this, style] { chooseDisplayStyle(style); });
        grid->addWidget(card, 0, column, Qt::AlignTop);
        grid->setColumnStretch(column, 1);
        cards_.push_back(card);
        ++column;
    }
    rows->addLayout(grid);

    rows = settings_form::addSection(*form, QStringLiteral("Window Placement"),
                                     QString::fromUtf8(placementFooter));
    placement_ = new QComboBox;
    placement_->setObjectName(shortcutsKey(defaults::shortcutStyle));
    for (const Placement& p : placements)
        placement_->addItem(QString::fromUtf8(p.title), QString::fromLatin1(p.value));
    // Unlike currentIndexChanged, activated comes only from the user's own pick, so the selection
    // set by refresh is never written back to the defaults.
    connect(placement_, &QComboBox::activated, this, [this](int index) {
        model_.defaults().set(shortcutsKey(defaults::shortcutStyle), placement_->itemData(index));
    });
    auto* placementRow = new QHBoxLayout;
    placementRow->addWidget(new QLabel(QStringLiteral("Open position")));
    placementRow->addStretch(1);
    placementRow->addWidget(placement_);
    rows->addLayout(placementRow);
    form->addStretch(1);

    connect(&model_.defaults(), &UserDefaults::changed, this, [this] { refresh(); });
    refresh();
}

ShortcutsTab::~ShortcutsTab() = default;

DisplayStyle ShortcutsTab::selectedDisplayStyle(const UserDefaults& defaults) {
    // The bytes need a name of their own: the string view below points into them and must not
    // outlive them.
    const QByteArray raw = defaults
                               .string(shortcutsKey(defaults::displayStyle),
                                       shortcutsKey(defaults::displayStyleDefault))
                               .toUtf8();
    const auto style = displayStyleFromRawValue(std::string_view(raw.constData(), raw.size()));
    // A stored style that is known but has no card matches nothing here and ends at the popover.
    // Only the answer changes; the stored value is not touched.
    for (DisplayStyle offered : offeredDisplayStyles)
        if (style == offered)
            return offered;
    return DisplayStyle::popover;
}

void ShortcutsTab::chooseDisplayStyle(DisplayStyle style) {
    const std::string_view raw = rawValue(style);
    model_.defaults().set(shortcutsKey(defaults::displayStyle),
                          QString::fromLatin1(raw.data(), qsizetype(raw.size())));
    // Called directly, so the cards are right when this returns, without counting on the store to
    // signal a change.
    refresh();
}

// Only reads the defaults and never writes them, so running it from their changed signal cannot
// start a loop.
void ShortcutsTab::refresh() {
    const DisplayStyle selected = selectedDisplayStyle(model_.defaults());
    for (DisplayStyleCard* card : cards_)
        card->setSelected(card->style() == selected);
    // An unknown stored placement behaves as the pointer, and shows so.
    const QString stored = model_.defaults().string(shortcutsKey(defaults::shortcutStyle),
                                                    shortcutsKey(defaults::shortcutStyleDefault));
    // findData gives -1 for a value that no entry carries.
    const int index = placement_->findData(stored);
    // Keeps the picker silent while its selection is set from the store.
    const QSignalBlocker block(placement_);
    placement_->setCurrentIndex(index < 0 ? 0 : index);
}

} // namespace tandle
