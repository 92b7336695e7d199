/*
 * Lays out the Storage page and keeps its controls in step with the model and the stored settings.
 * Figures flow one way: a finished measurement changes the model's breakdown, which updates the
 * chart, the legend and the state of the clear button. Settings flow both ways: a user's choice is
 * written at once, and a change in the defaults is read back into the controls with their signals
 * blocked. Showing and hiding the page switches the watching of the store on and off.
 */
#include "tandle/settings/StorageTab.h"

#include "core/model/AutoCleanupInterval.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/platform/ControlText.h"
#include "tandle/platform/DefaultsKeys.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/settings/SettingsForm.h"
#include "tandle/settings/StorageDonutChart.h"
#include "tandle/settings/StorageLegendRow.h"
#include "tandle/settings/StorageModel.h"
#include "tandle/settings/StorageTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tandle {

namespace {

QString storageKey(const char* name) {
    return QString::fromLatin1(name);
}

// The length is passed along because a string_view need not end in a null character.
QString text(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace

StorageTab::StorageTab(StorageServices services, UserDefaults& defaults, QWidget* parent)
    : QWidget(parent), model_(std::make_unique<StorageModel>(std::move(services), defaults)),
      form_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("storagePage"));
    form_->setContentsMargins(20, 12, 20, 20);
    form_->setSpacing(6);
    // The calls set the order of the sections on the page. They also create the widgets that
    // refresh() and the handlers below use, so they must come before both.
    addOverview();
    addCleanUp();
    addDeletion();
    addHistory();
    form_->addStretch(1);

    connect(&model_->defaults(), &UserDefaults::changed, this, [this] { showSettings(); });
    // The chart is updated only here, when a measurement arrives; refresh() leaves it alone, so
    // showing the page does not restart its animation. The connection is the last member declared
    // and so is destroyed before the model it listens to.
    breakdownChanged_ = model_->breakdown.changed.connect([this](auto&&...) {
        chart_->setBreakdown(model_->breakdown.get());
        showStore();
    });
    refresh();
}

// Defined here because the header only declares StorageModel, and the unique_ptr needs the
// complete type to delete it.
StorageTab::~StorageTab() = default;

void StorageTab::addOverview() {
    QVBoxLayout* rows = settings_form::addSection(*form_, QStringLiteral("Storage Overview"));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(18);
    chart_ = new StorageDonutChart;
    row->addWidget(chart_, 0, Qt::AlignVCenter);

    auto* stack = new QVBoxLayout;
    stack->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* icon = new QLabel;
    icon->setPixmap(
        SymbolIcons::icon(QStringLiteral("doc.on.clipboard"), settings_form::primary(*this), 14)
            .pixmap(14, 14));
    QLabel* title = settings_form::label(QStringLiteral("Clipboard History"), 12);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    entryCount_ = settings_form::label({}, 12, true);
    header->addWidget(icon);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(entryCount_);
    stack->addLayout(header);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    stack->addWidget(divider);

    // The order is that of the chart's segments, and showBreakdown() fills the rows by index, so
    // all three places must change together.
    legend_ = {
        new StorageLegendRow(StorageDonutChart::imagesColor,
                             QStringLiteral("Images & Screenshots")),
        new StorageLegendRow(StorageDonutChart::databaseColor, QStringLiteral("Text & Snippets")),
        new StorageLegendRow(StorageDonutChart::otherColor, QStringLiteral("Tags & Metadata"))};
    for (StorageLegendRow* legendRow : legend_)
        stack->addWidget(legendRow);
    row->addLayout(stack, 1);
    rows->addLayout(row);
}

void StorageTab::addCleanUp() {
    QVBoxLayout* rows = settings_form::addSection(*form_, QStringLiteral("Clean Up & Retention"),
                                                  QString::fromLatin1(cleanUpFooter));
    cleanUp_ = new QComboBox;
    cleanUp_->setObjectName(storageKey(defaults::autoCleanupInterval));
    // Each row shows the display name and carries the raw value as its data; the raw value is what
    // gets stored and what showSettings() looks up.
    for (AutoCleanupInterval interval : allAutoCleanupIntervals)
        cleanUp_->addItem(text(displayName(interval)), text(rawValue(interval)));
    // activated comes only from a user's choice, not from setCurrentIndex(). It also comes when
    // the current row is picked again, which runs the clean-up once more.
    connect(cleanUp_, &QComboBox::activated, this, [this](int index) {
        model_->setAutoCleanupInterval(cleanUp_->itemData(index).toString());
    });
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Automatic clean up")));
    row->addStretch(1);
    row->addWidget(cleanUp_);
    rows->addLayout(row);
}

// The key doubles as the object name, from which showSettings() reads it back. The handler keeps
// the bare pointer `name`, so it must point to text that outlives the box, such as a constant.
QCheckBox* StorageTab::boundCheckBox(const QString& title, const char* name) {
    auto* box = new QCheckBox(controlText(KeyGlyphs::linuxText(title)));
    box->setObjectName(storageKey(name));
    connect(box, &QCheckBox::toggled, this,
            [this, name](bool on) { model_->defaults().set(storageKey(name), on); });
    toggles_.push_back(box);
    return box;
}

void StorageTab::addDeletion() {
    QVBoxLayout* rows = settings_form::addSection(*form_, QStringLiteral("Deletion Behavior"),
                                                  QString::fromLatin1(deletionFooter));
    // The order of these two calls decides the boxes' places in toggles_, which showSettings()
    // pairs with its list of fallbacks.
    rows->addWidget(boundCheckBox(QStringLiteral("Delete after dragging out"),
                                  defaults::deleteScreenshotAfterPaste));
    rows->addWidget(
        boundCheckBox(QStringLiteral("Delete screenshot file when removing it from history"),
                      defaults::deleteScreenshotFileOnDelete));
}

void StorageTab::addHistory() {
    QVBoxLayout* rows = settings_form::addSection(*form_, QStringLiteral("History & Data"),
                                                  QString::fromLatin1(historyFooter));
    clearRegular_ =
        new QPushButton(controlText(QStringLiteral("Clear History Except Starred & Tagged…")));
    clearRegular_->setObjectName(QStringLiteral("clearRegularHistory"));
    clearAll_ = new QPushButton(controlText(QStringLiteral("Clear All History & Data…")));
    clearAll_->setObjectName(QStringLiteral("clearAllHistory"));
    for (QPushButton* button : {clearRegular_, clearAll_}) {
        // In a dialog, push buttons are auto-default unless told otherwise, and Return could then
        // press one of these.
        button->setAutoDefault(false);
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, QColor(255, 59, 48));
        button->setPalette(palette);
        rows->addWidget(button, 0, Qt::AlignLeft);
    }
    connect(clearRegular_, &QPushButton::clicked, this,
            [this] { model_->confirmClearRegularHistory(); });
    connect(clearAll_, &QPushButton::clicked, this, [this] { model_->confirmClearAllHistory(); });
}

QString StorageTab::entryCountText() const {
    return entryCount_->text();
}

// The three shares are rounded separately, so they need not add up to 100: three equal groups show
// 33% each.
void StorageTab::showBreakdown(const StorageBreakdown& b) {
    using namespace storage_texts;
    entryCount_->setText(storage_texts::entryCountText(b.entryCount));
    const std::int64_t total = b.totalBytes();
    legend_[0]->setTexts(countText(b.imageCount, QStringLiteral("file")), sizeText(b.imageBytes),
                         percentText(b.imageBytes, total));
    legend_[1]->setTexts(countText(b.textCount, QStringLiteral("item")), sizeText(b.databaseBytes),
                         percentText(b.databaseBytes, total));
    legend_[2]->setTexts(countText(b.tagCount, QStringLiteral("tag")), sizeText(b.metadataBytes),
                         percentText(b.metadataBytes, total));
}

void StorageTab::refresh() {
    showSettings();
    showStore();
}

void StorageTab::showSettings() {
    {
        const QSignalBlocker block(cleanUp_);
        // A stored value that names no interval selects no row.
        cleanUp_->setCurrentIndex(cleanUp_->findData(model_->autoCleanupInterval()));
    }
    // One entry per box, in the order in which the boxes were created. A further box needs a
    // further entry, or the loop reads past the end.
    const bool fallbacks[] = {defaults::deleteScreenshotAfterPasteDefault,
                              defaults::deleteScreenshotFileOnDeleteDefault};
    for (std::size_t i = 0; i < toggles_.size(); ++i) {
        // toggled fires for changes made in code too. Without the blocker, showing a fallback
        // could write it to the defaults as if the user had chosen it.
        const QSignalBlocker block(toggles_[i]);
        toggles_[i]->setChecked(
            model_->defaults().boolean(toggles_[i]->objectName(), fallbacks[i]));
    }
}

// Shows the last published figures and starts no measurement, so before the first result they are
// all zero.
void StorageTab::showStore() {
    showBreakdown(model_->breakdown.get());
    // A counting query over the whole history: asked when the page comes on screen and after
    // each measurement, not at every redraw.
    clearRegular_->setEnabled(model_->canClearRegularHistory());
}

// Watching starts before the measurement, so a change made meanwhile leads to another scan.
// refresh() fills the page with the last known figures until the new ones arrive through
// breakdownChanged_.
void StorageTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    model_->setWatchingStore(true);
    model_->refreshStorageBreakdown();
    refresh();
}

// A scan or gathered refresh already under way still finishes and updates the hidden page.
void StorageTab::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    model_->setWatchingStore(false);
}

} // namespace tandle
