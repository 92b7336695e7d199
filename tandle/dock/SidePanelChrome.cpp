/*
 * Fills the areas around the dock's list (header, category chips, tag bar, stack bar, empty state,
 * footer) from the model and passes clicks back to it. The constructor completes the search box
 * once; after that sync is the entry point and runs the other sync methods. Each area's method
 * joins what it depends on into a look string, and clears and rebuilds the area only when that
 * string differs from the one stored on the widget. A change that is not part of the string
 * therefore does not reach the screen. The free functions supply the texts, symbols and edge menu.
 */
#include "tandle/dock/SidePanelChrome.h"

#include "core/store/HistoryStore.h"
#include "tandle/dock/SidePanelModel.h"
#include "tandle/look/MenuBarPicture.h"
#include "tandle/look/Shade.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/platform/ControlText.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/presentation/CountText.h"
#include "tandle/presentation/EmptyListText.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace tandle {

namespace {

// Empties a place; the widgets go on the next turn, as one of them may be running its click.
void clear(QWidget* place) {
    // The place must already have a layout; it stays and is filled again by the caller.
    QLayout* layout = place->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Until the deferred deletion runs, the old widget is still a child of the place and
            // would be painted together with its replacements.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands the item over to the caller, and deleting it does not delete its widget.
        // Stretches have no widget and end here.
        delete item;
    }
}

// Rebuilding an area deletes its buttons. A redraw that changes nothing an area shows keeps
// them: otherwise a press in flight (the one that activates the dock lets the search field take
// the keyboard, which redraws) loses its button before the release, and the click is lost.
bool unchanged(QWidget* place, const QString& look) {
    // The count test makes a place that was never filled get built whatever its look. On a
    // difference the new look is stored at once, before anything is rebuilt, so a caller that gets
    // false has to clear and fill the place in the same call; the next call with this look would
    // otherwise find nothing to do.
    if (place->layout()->count() > 0 && place->property("tandleLook").toString() == look)
        return true;
    place->setProperty("tandleLook", look);
    return false;
}

QToolButton* symbolButton(QWidget* parent, const QString& name, const QString& symbol,
                          const QColor& color, int size, const QString& help) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFixedSize(20, 20);
    button->setIconSize(QSize(size, size));
    button->setIcon(SymbolIcons::icon(symbol, color, size));
    // An icon does not tell which symbol it was drawn from; the property keeps the name readable
    // on the button.
    button->setProperty("symbol", symbol);
    button->setToolTip(help);
    button->setStyleSheet(QStringLiteral("QToolButton{border:none;background:transparent;}"));
    return button;
}

// A capsule chip: accent fill and ink when selected, faint primary and `ink` when not.
QToolButton* chip(QWidget* parent, const QString& name, const QString& text, const QString& symbol,
                  bool selected, const ThemePalette& palette, const QColor& ink,
                  double padV = 3.5) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(controlText(text));
    button->setProperty("selected", selected);
    const QColor fore = selected ? palette.accent() : ink;
    // Chips without a symbol, such as All and the tags, skip this. Their icon stays null, and a
    // QToolButton without an icon draws its text even in the default icon-only style.
    if (!symbol.isEmpty()) {
        button->setIcon(SymbolIcons::icon(symbol, fore, 10));
        button->setIconSize(QSize(10, 10));
        button->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly
                                                  : Qt::ToolButtonTextBesideIcon);
        button->setProperty("symbol", symbol);
    }
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QToolButton{border:none;border-radius:9px;padding:%1px 7px;"
                       "background:%2;color:%3;font-size:11px;font-weight:%4;}")
            .arg(int(padV))
            .arg(selected ? styleSheetColor(palette.accent(), 0.18)
                          : styleSheetColor(palette.primary(), 0.04))
            .arg(styleSheetColor(fore))
            .arg(selected ? 600 : 400));
    return button;
}

// An empty result makes chip leave the icon out. The switch has no default, so a compiler can warn
// about a category added without a case; the return after it serves values outside the
// enumerators.
QString categorySymbol(ItemCategory category) {
    switch (category) {
    case ItemCategory::all:
        return {};
    case ItemCategory::favorites:
        return QStringLiteral("star.fill");
    case ItemCategory::images:
        return QStringLiteral("photo");
    case ItemCategory::files:
        return QStringLiteral("doc.fill");
    case ItemCategory::tags:
        return QStringLiteral("tag.fill");
    }
    return {};
}

// These names end up in object names such as "chip-images", not in text the user reads.
QString categoryName(ItemCategory category) {
    switch (category) {
    case ItemCategory::all:
        return QStringLiteral("all");
    case ItemCategory::favorites:
        return QStringLiteral("favorites");
    case ItemCategory::images:
        return QStringLiteral("images");
    case ItemCategory::files:
        return QStringLiteral("files");
    case ItemCategory::tags:
        return QStringLiteral("tags");
    }
    return {};
}

// New widgets of a shown place would otherwise appear only on the next turn.
void showAll(QWidget* place) {
    // Runs on areas that kept their widgets too, where show() changes nothing. In a hidden area it
    // only lets the children appear together with their parent. Widgets removed by clear are no
    // longer in the layout and so stay hidden.
    QLayout* layout = place->layout();
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget* widget = layout->itemAt(i)->widget())
            widget->show();
}

} // namespace

// The entries hold the model by reference, so it has to live as long as a menu built from them.
// `raw` is the value changeEdge receives and is copied into each action, because the loop's own
// string is gone when the user chooses.
MenuEntries sidePanelEdgeMenu(SidePanelModel& model) {
    struct Edge {
        const char* raw;
        const char* title;
    };
    // No mark for the current edge: choosing it places the panel anew.
    MenuEntries entries;
    for (const Edge& edge :
         {Edge{"left", "Left Edge"}, Edge{"bottom", "Bottom Dock"}, Edge{"right", "Right Edge"}}) {
        const QString raw = QString::fromLatin1(edge.raw);
        entries.push_back(MenuEntry::item(QString::fromUtf8(edge.title), sidePanelEdgeSymbol(raw),
                                          [&model, raw] { model.changeEdge(raw); }));
    }
    return entries;
}

// Any value other than "left" and "bottom" counts as the right edge.
QString sidePanelEdgeSymbol(const QString& edge) {
    if (edge == QLatin1String("left"))
        return QStringLiteral("sidebar.left");
    if (edge == QLatin1String("bottom"))
        return QStringLiteral("rectangle.bottomhalf.filled");
    return QStringLiteral("sidebar.right");
}

QString sidePanelTitle(const QString& edge) {
    return edge == QLatin1String("bottom") ? QStringLiteral("Tandle Bottom Dock")
                                           : QStringLiteral("Tandle Side Dock");
}

QString sidePanelPinHelp(bool pinned) {
    return pinned ? QStringLiteral("Pinned: Window stays open while working")
                  : QStringLiteral("Unpinned: Auto-closes on paste");
}

// Without a count the text is empty and the chip shows no number, while a count of zero shows "0".
// 99 stays "99"; 100 and above become "99+", which keeps the chip narrow.
QString sidePanelChipCount(std::optional<std::int64_t> count) {
    if (!count)
        return {};
    return *count >= 100 ? QStringLiteral("99+") : QString::number(*count);
}

// Without a count the title stands alone. With one it follows in full: "Work" and 250 give "Work
// (250)".
QString sidePanelTagChipText(const QString& title, std::optional<std::int64_t> count) {
    return count ? QStringLiteral("%1 (%2)").arg(title).arg(*count) : title;
}

QString sidePanelStackCountText(std::size_t staged) {
    return QStringLiteral("%1 items staged").arg(staged);
}

QString sidePanelFooterCountText(std::size_t listed) {
    return counted(std::int64_t(listed), "clip", "clips");
}

// The search text alone decides here and in sidePanelEmptyText, so the symbol and the text agree
// as long as both get the same query.
QString sidePanelEmptySymbol(const std::string& query) {
    return query.empty() ? QStringLiteral("doc.on.clipboard") : QStringLiteral("magnifyingglass");
}

QString sidePanelEmptyText(const std::string& query) {
    return query.empty() ? QStringLiteral("No clipboard history")
                         : QStringLiteral("No matches found");
}

// The search box must arrive with a QHBoxLayout that already holds the field: inserting at 0 and
// appending at the end is what puts the two new widgets on either side of it. The cast is not
// checked at run time. The symbol label has no picture yet; tintSearchBox draws it during sync.
SidePanelChrome::SidePanelChrome(SidePanelModel& model, SidePanelChromeAreas areas)
    : model_(model), areas_(areas) {
    // The search box's symbol before the field and its clear button after it.
    auto* row = static_cast<QHBoxLayout*>(areas_.searchBox->layout());
    const ThemePalette palette = ThemePalette::forSetting(model_.appTheme());
    auto* glass = new QLabel(areas_.searchBox);
    glass->setObjectName(QStringLiteral("searchSymbol"));
    row->insertWidget(0, glass);
    searchSymbol_ = glass;
    auto* clearButton =
        symbolButton(areas_.searchBox, QStringLiteral("clearSearch"),
                     QStringLiteral("xmark.circle.fill"), palette.secondary(), 12, QString());
    // The button is the connection's context, so the connection ends with the button. The handler
    // still uses `this`, which means the chrome has to exist for as long as its buttons can be
    // clicked. The same holds for the handlers connected in the sync methods.
    QObject::connect(clearButton, &QToolButton::clicked, clearButton,
                     [this] { model_.clearSearch(); });
    row->addWidget(clearButton);
    clearButton_ = clearButton;
}

// Goes into each area's look string, so a theme change that alters the palette rebuilds the areas.
// The setting is read anew on each call because the chrome keeps no palette of its own.
QString SidePanelChrome::paletteKey() const {
    return ThemePalette::forSetting(model_.appTheme()).key();
}

void SidePanelChrome::tintSearchBox() {
    // The theme may have changed since the last redraw. A new picture lays the search box out
    // again and repaints the dock under it: only when the colours changed.
    const ThemePalette palette = ThemePalette::forSetting(model_.appTheme());
    if (palette.key() == searchBoxTint_)
        return;
    searchBoxTint_ = palette.key();
    searchSymbol_->setPixmap(
        SymbolIcons::pixmap(QStringLiteral("magnifyingglass"), 13, palette.accent()));
    clearButton_->setIcon(
        SymbolIcons::icon(QStringLiteral("xmark.circle.fill"), palette.secondary(), 12));
}

// `listed` is the number of items in the list. The tag bar, the stack bar and the empty state are
// brought up to date only while they apply; this method does not show or hide the areas
// themselves. An area that is skipped keeps its old widgets and look, and the comparison catches
// up the next time it applies.
void SidePanelChrome::sync(std::size_t listed) {
    clearButton_->setVisible(!model_.state().searchQuery.empty());
    tintSearchBox();
    syncHeader();
    syncChips();
    if (model_.state().selectedCategory == ItemCategory::tags)
        syncTagBar();
    if (model_.state().isSelecting)
        syncStackBar();
    if (listed == 0)
        syncEmptyState();
    syncFooter(listed);
    // After all rebuilding, so that the new widgets are in their layouts by now. An area that was
    // never filled has an empty layout and is passed over.
    for (QWidget* place : {areas_.header, areas_.categoryChips, areas_.tagBar, areas_.stackBar,
                           areas_.emptyState, areas_.footer})
        showAll(place);
}

// The look holds everything the header draws from: icon style, palette, edge and pin state. With
// the left edge and a pinned dock it ends in "left|1"; unpinning makes that "left|0", and the
// whole header is built again with the other pin symbol and help text.
void SidePanelChrome::syncHeader() {
    QWidget* place = areas_.header;
    if (unchanged(place, QStringList{model_.menuBarIconStyle(), paletteKey(), model_.edge(),
                                     QString::number(model_.isPinned())}
                             .join(u'|')))
        return;
    clear(place);
    auto* row = static_cast<QHBoxLayout*>(place->layout());
    const ThemePalette palette = ThemePalette::forSetting(model_.appTheme());
    const QString edge = model_.edge();

    auto* icon = new QLabel(place);
    icon->setObjectName(QStringLiteral("headerIcon"));
    icon->setFixedSize(16, 16);
    // Fits the picture to the 16 × 16 label, also when it holds more pixels for a high-density
    // screen.
    icon->setScaledContents(true);
    icon->setPixmap(
        menuBarPicture(model_.menuBarIconStyle(), 16, palette.accent(), icon->devicePixelRatioF()));
    row->addWidget(icon);
    auto* title = new QLabel(sidePanelTitle(edge), place);
    title->setObjectName(QStringLiteral("headerTitle"));
    title->setStyleSheet(QStringLiteral("font-size:13px;font-weight:600;color:%1;")
                             .arg(styleSheetColor(palette.primary())));
    row->addWidget(title);
    auto* beta = new QLabel(QStringLiteral("BETA"), place);
    beta->setObjectName(QStringLiteral("betaBadge"));
    const QColor orange(255, 149, 0);
    beta->setStyleSheet(QStringLiteral("font-size:8px;font-weight:700;padding:1px 4px;"
                                       "border-radius:6px;background:%1;color:%2;")
                            .arg(styleSheetColor(orange, 0.15), styleSheetColor(orange)));
    row->addWidget(beta);
    // Takes up the free width, which leaves the title at the start and the buttons at the end.
    row->addStretch(1);

    auto* edgeButton = symbolButton(place, QStringLiteral("edgeMenu"), sidePanelEdgeSymbol(edge),
                                    palette.secondary(), 12,
                                    QStringLiteral("Change dock position (Left / Bottom / Right)"));
    // InstantPopup opens the menu at the press, so the button needs no clicked handler; the choice
    // reaches the model through the entries' own actions.
    edgeButton->setPopupMode(QToolButton::InstantPopup);
    edgeButton->setMenu(buildMenu(sidePanelEdgeMenu(model_), edgeButton));
    row->addWidget(edgeButton);

    const bool pinned = model_.isPinned();
    auto* pin = symbolButton(
        place, QStringLiteral("pin"), pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"),
        pinned ? palette.accent() : palette.secondary(), 12, sidePanelPinHelp(pinned));
    // The click changes the pin state, which is part of the header's look. If the redraw happens
    // while this handler is still running, clear is about to remove the very button that was
    // clicked, hence its deferred deletion.
    QObject::connect(pin, &QToolButton::clicked, pin, [this] { model_.togglePinned(); });
    row->addWidget(pin);

    auto* settings = symbolButton(place, QStringLiteral("settings"), QStringLiteral("gearshape"),
                                  palette.secondary(), 12,
                                  KeyGlyphs::linuxText(QStringLiteral("Settings (⌘,)")));
    QObject::connect(settings, &QToolButton::clicked, settings, [this] { model_.openSettings(); });
    row->addWidget(settings);

    auto* close = symbolButton(place, QStringLiteral("close"), QStringLiteral("xmark"),
                               palette.secondary(), 11, QStringLiteral("Close dock (Esc)"));
    QObject::connect(close, &QToolButton::clicked, close, [this] { model_.dismiss(); });
    row->addWidget(close);
}

void SidePanelChrome::syncChips() {
    QWidget* place = areas_.categoryChips;
    const SidePanelState& state = model_.state();
    // Only the chosen category's count is in the look, as no other chip shows one. It is compared
    // as displayed: going from 120 to 121 items leaves "99+" and keeps the buttons, going from 42
    // to 43 rebuilds them.
    if (unchanged(place,
                  QStringList{paletteKey(), QString::number(int(state.selectedCategory)),
                              sidePanelChipCount(model_.categoryCount(state.selectedCategory))}
                      .join(u'|')))
        return;
    clear(place);
    auto* row = static_cast<QHBoxLayout*>(place->layout());
    row->setSpacing(5);
    const ThemePalette palette = ThemePalette::forSetting(model_.appTheme());
    const SidePanelState& s = model_.state();
    for (ItemCategory category : allItemCategories) {
        const bool selected = s.selectedCategory == category;
        // All is the one category named in words; the others rely on their symbol and have no text
        // until they are chosen.
        QString text = category == ItemCategory::all ? QStringLiteral("All") : QString();
        // Only the chosen chip counts, with the search text left out.
        const QString count =
            selected ? sidePanelChipCount(model_.categoryCount(category)) : QString();
        // The space is added only after a word: a chosen All with 42 items reads "All 42", chosen
        // images with 120 read "99+" beside the symbol. An unknown count leaves the text as it
        // was.
        if (!count.isEmpty())
            text = (text.isEmpty() ? QString() : text + QLatin1Char(' ')) + count;
        auto* button = chip(place, QStringLiteral("chip-") + categoryName(category), text,
                            categorySymbol(category), selected, palette, palette.secondary());
        // `category` is captured by value, since the loop variable no longer exists when the click
        // comes.
        QObject::connect(button, &QToolButton::clicked, button,
                         [this, category] { model_.selectCategory(category); });
        row->addWidget(button);
    }
    row->addStretch(1);
}

// Called by sync only while the tags category is chosen. The first chip stands for no tag filter,
// and one chip per tag follows in the store's order.
void SidePanelChrome::syncTagBar() {
    QWidget* place = areas_.tagBar;
    QStringList look{paletteKey(),
                     QString::fromStdString(model_.state().selectedTagID
                                                ? model_.state().selectedTagID->toString()
                                                : ""),
                     sidePanelChipCount(model_.allTagsCount())};
    // Each tag adds its id and name in list order, so adding, removing, renaming or reordering a
    // tag gives another string and rebuilds the bar.
    for (const CustomTag& tag : model_.store().folders.get())
        look << QString::fromStdString(tag.id.toString() + tag.name)
             << sidePanelChipCount(model_.tagCount(tag.id));
    if (unchanged(place, look.join(u'|')))
        return;
    clear(place);
    auto* row = static_cast<QHBoxLayout*>(place->layout());
    row->setSpacing(5);
    const ThemePalette palette = ThemePalette::forSetting(model_.appTheme());
    // While no tag is chosen this is empty and compares unequal to every id below, so only the All
    // Tags chip is drawn as selected.
    const std::optional<Uuid> chosen = model_.state().selectedTagID;
    auto* all = chip(place, QStringLiteral("tag-all"),
                     sidePanelTagChipText(QStringLiteral("All Tags"), model_.allTagsCount()),
                     QString(), !chosen, palette, palette.secondary(), 3);
    all->setToolTip(QStringLiteral("View all tagged items"));
    QObject::connect(all, &QToolButton::clicked, all, [this] { model_.selectAllTags(); });
    row->addWidget(all);
    QColor ink = palette.primary();
    // Multiplies the alpha the palette colour already has, so a translucent primary becomes
    // fainter still: 1.0 turns into 0.85, 0.8 into 0.68.
    ink.setAlphaF(ink.alphaF() * 0.85f);
    for (const CustomTag& tag : model_.store().folders.get()) {
        const QString name = QString::fromStdString(tag.name);
        auto* button =
            chip(place, QStringLiteral("tag-") + QString::fromStdString(tag.id.toString()),
                 sidePanelTagChipText(QStringLiteral("● ") + name, model_.tagCount(tag.id)),
                 QString(), chosen == tag.id, palette, ink, 3);
        button->setToolTip(QStringLiteral("Filter by tag: ") + name);
        // The id is copied into the handler, because `tag` refers to the list only during this
        // loop and the tags may have changed by the time of the click.
        QObject::connect(button, &QToolButton::clicked, button,
                         [this, id = tag.id] { model_.toggleTagFilter(id); });
        row->addWidget(button);
    }
    row->addStretch(1);
}

// Called by sync only in selection mode. Staging or unstaging changes the number in the look, and
// switching the mode changes its last part; exchanging one staged item for another leaves both the
// count and the bar as they are.
void SidePanelChrome::syncStackBar() {
    QWidget* place = areas_.stackBar;
    if (unchanged(place,
                  QStringList{paletteKey(), QString::number(model_.state().stackSelection.size()),
                              QString::number(model_.state().pasteStackLoops)}
                      .join(u'|')))
        return;
    clear(place);
    auto* row = static_cast<QHBoxLayout*>(place->layout());
    const ThemePalette palette = ThemePalette::forSetting(model_.appTheme());
    const SidePanelState& s = model_.state();
    auto* count = new QLabel(sidePanelStackCountText(s.stackSelection.size()), place);
    count->setObjectName(QStringLiteral("stackCount"));
    count->setStyleSheet(QStringLiteral("font-size:12px;font-weight:600;color:%1;")
                             .arg(styleSheetColor(palette.accent())));
    row->addWidget(count);
    row->addStretch(1);
    auto* mode = new QComboBox(place);
    mode->setObjectName(QStringLiteral("stackMode"));
    mode->addItems({QStringLiteral("Paste Stack"), QStringLiteral("Loop Stack")});
    // The index follows the order of the entries added above: 0 is Paste Stack, 1 is Loop Stack.
    // The handler below tests for the same 1, so the order and both places have to change
    // together.
    mode->setCurrentIndex(s.pasteStackLoops ? 1 : 0);
    // Neither takes the keyboard from the search field by a click.
    mode->setFocusPolicy(Qt::NoFocus);
    // `activated` is emitted for a choice by the user and not for setCurrentIndex, so building the
    // bar never writes the mode back to the model.
    QObject::connect(mode, &QComboBox::activated, mode,
                     [this](int index) { model_.setPasteStackLoops(index == 1); });
    row->addWidget(mode);
    auto* done = new QPushButton(controlText(QStringLiteral("Done")), place);
    done->setObjectName(QStringLiteral("stackDone"));
    // In a dialog a push button is auto-default, and Enter pressed in another field could trigger
    // it. With both flags off, Enter does not reach Done that way.
    done->setDefault(false);
    done->setAutoDefault(false);
    done->setFocusPolicy(Qt::NoFocus);
    // The bar's prominent button: filled with the accent, its title in white.
    const QColor accent = palette.accent();
    // darker(115) divides the colour's brightness by 1.15, so 230 becomes 200 while the button is
    // pressed.
    done->setStyleSheet(QStringLiteral("QPushButton{border:none;border-radius:5px;padding:3px 10px;"
                                       "font-size:11px;font-weight:600;color:white;background:%1;}"
                                       "QPushButton:pressed{background:%2;}")
                            .arg(styleSheetColor(accent), styleSheetColor(accent.darker(115))));
    QObject::connect(done, &QPushButton::clicked, done, [this] { model_.finishSelection(); });
    row->addWidget(done);
}

// Called by sync only when the list is empty. The search text is part of the look, so each change
// of the query during a fruitless search builds the two labels again.
void SidePanelChrome::syncEmptyState() {
    QWidget* place = areas_.emptyState;
    // In the look because it also goes into the text: when the search moves on with the query
    // unchanged, the message is still renewed.
    const SearchProgress progress = model_.store().searchProgress();
    if (unchanged(place, paletteKey() + u'|' + QString::fromStdString(model_.state().searchQuery) +
                             u'|' + QString::number(int(progress))))
        return;
    clear(place);
    QLayout* column = place->layout();
    const ThemePalette palette = ThemePalette::forSetting(model_.appTheme());
    const std::string& query = model_.state().searchQuery;
    auto* symbol = new QLabel(place);
    symbol->setObjectName(QStringLiteral("emptySymbol"));
    symbol->setProperty("symbol", sidePanelEmptySymbol(query));
    QColor faint = palette.secondary();
    // Fades the symbol against the text below it, which keeps the full secondary colour.
    faint.setAlphaF(faint.alphaF() * 0.6f);
    symbol->setPixmap(SymbolIcons::pixmap(sidePanelEmptySymbol(query), 26, faint));
    symbol->setAlignment(Qt::AlignCenter);
    column->addWidget(symbol);
    // The progress matters only while there is a query; an empty history shows its fixed text.
    // With a query, the plain "no matches" text is handed to emptySearchText together with the
    // progress.
    auto* text = new QLabel(query.empty() ? sidePanelEmptyText(query)
                                          : emptySearchText(progress, sidePanelEmptyText(query)),
                            place);
    text->setObjectName(QStringLiteral("emptyText"));
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("font-size:13px;font-weight:500;color:%1;")
                            .arg(styleSheetColor(palette.secondary())));
    column->addWidget(text);
}

// Rebuilt when the palette, the selection mode or the number of listed items changes. The number
// is the one given to sync, so the footer counts what the list holds at that moment and not the
// whole history.
void SidePanelChrome::syncFooter(std::size_t listed) {
    QWidget* place = areas_.footer;
    if (unchanged(place, QStringList{paletteKey(), QString::number(model_.state().isSelecting),
                                     QString::number(listed)}
                             .join(u'|')))
        return;
    clear(place);
    auto* row = static_cast<QHBoxLayout*>(place->layout());
    const ThemePalette palette = ThemePalette::forSetting(model_.appTheme());
    const bool selecting = model_.state().isSelecting;
    // One button serves both directions: it reads "Select" outside selection mode and "Done"
    // inside it. Its handler only toggles the mode in the model; the new symbol, weight and text
    // come with the next sync, as the mode is part of the look.
    auto* toggle = new QToolButton(place);
    toggle->setObjectName(QStringLiteral("selectToggle"));
    toggle->setAutoRaise(true);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const QString symbol =
        selecting ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("checklist");
    toggle->setProperty("symbol", symbol);
    toggle->setIcon(SymbolIcons::icon(symbol, palette.accent(), 11));
    toggle->setText(controlText(selecting ? QStringLiteral("Done") : QStringLiteral("Select")));
    toggle->setStyleSheet(QStringLiteral("QToolButton{border:none;font-size:11px;font-weight:%1;"
                                         "color:%2;}")
                              .arg(selecting ? 600 : 400)
                              .arg(styleSheetColor(palette.accent())));
    QObject::connect(toggle, &QToolButton::clicked, toggle,
                     [this] { model_.toggleSelectionMode(); });
    row->addWidget(toggle);
    row->addStretch(1);
    auto* count = new QLabel(sidePanelFooterCountText(listed), place);
    count->setObjectName(QStringLiteral("footerCount"));
    count->setStyleSheet(
        QStringLiteral("font-size:10px;color:%1;").arg(styleSheetColor(palette.secondary())));
    row->addWidget(count);
}

} // namespace tandle
