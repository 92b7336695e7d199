#include "tandle/popover/PopoverView.h"

#include "tandle/popover/PopoverModel.h"
#include "tandle/shell/PopoverPanel.h"
#include "tandle/shell/SymbolIcons.h"

#include <QAction>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tandle {

namespace {

// A row's one-line label until the rows draw themselves.
QString rowLabel(const ClipboardItem& item) {
    const std::optional<std::string>& text =
        item.kind == ItemKind::file ? (item.fileName ? item.fileName : item.filePath) : item.text;
    return QString::fromStdString(text.value_or(std::string())).section(QLatin1Char('\n'), 0, 0);
}

} // namespace

PopoverView::PopoverView(PopoverModel& model, QWidget* parent)
    : QWidget(parent), model_(model), search_(new QLineEdit(this)), list_(new QListWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    search_->setPlaceholderText(QStringLiteral("Search"));
    search_->setFrame(false);
    search_->addAction(SymbolIcons::icon(QStringLiteral("magnifyingglass"),
                                         palette().color(QPalette::PlaceholderText)),
                       QLineEdit::LeadingPosition);
    search_->setClearButtonEnabled(true);
    // Qt's own clear button, shown only while there is text; it takes the product's look.
    if (auto* clear = search_->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"))) {
        clear->setIcon(SymbolIcons::icon(QStringLiteral("xmark.circle.fill"),
                                         palette().color(QPalette::PlaceholderText)));
        clear->setToolTip(QStringLiteral("Clear search"));
    }
    layout->addWidget(search_);
    // The list follows the keyboard through the search field; it never takes the focus itself.
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(list_);

    search_->installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        const std::string query = text.toStdString();
        if (query != model_.state().query)
            model_.update([&query](PopoverState& s) { s.query = query; });
    });
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { reportVisibleRows(); });
    modelChanged_ = model_.changed.connect([this] { render(); });
    render();
}

PopoverView::~PopoverView() {
    disconnect(becameKey_);
    disconnect(resignedKey_);
}

void PopoverView::hostIn(PopoverPanel& panel) {
    panel.setContentView(this);
    PopoverPanel* host = &panel;
    becameKey_ = connect(host, &PopoverPanel::becameKey, this,
                         [this, host] { model_.panelBecameKey(host->onKeyDown); });
    resignedKey_ =
        connect(host, &PopoverPanel::resignedKey, this, [this] { model_.panelResignedKey(); });
}

void PopoverView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    model_.viewAppeared();
    reportVisibleRows();
}

bool PopoverView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_ && event->type() == QEvent::FocusIn) {
        if (!model_.state().isSearchFocused)
            model_.update([](PopoverState& s) { s.isSearchFocused = true; });
    } else if (watched == search_ && event->type() == QEvent::FocusOut) {
        // The field keeps its focus while the whole window is in the background.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            model_.state().isSearchFocused)
            model_.update([](PopoverState& s) { s.isSearchFocused = false; });
    } else if (watched == search_ && event->type() == QEvent::KeyPress) {
        return model_.handleKeyAfterPanel(KeyChord::from(*static_cast<QKeyEvent*>(event)));
    }
    return QWidget::eventFilter(watched, event);
}

void PopoverView::keyPressEvent(QKeyEvent* event) {
    // A key the search field saw already and left alone bubbles up here: it was answered once.
    if (search_->hasFocus() || !model_.handleKeyAfterPanel(KeyChord::from(*event)))
        QWidget::keyPressEvent(event);
}

void PopoverView::render() {
    const PopoverState& state = model_.state();
    const QString query = QString::fromStdString(state.query);
    if (search_->text() != query)
        search_->setText(query);
    if (state.isSearchFocused && !search_->hasFocus())
        search_->setFocus(Qt::OtherFocusReason);

    const std::vector<ClipboardItem> rows = model_.displayItems();
    bool same = list_->count() == static_cast<int>(rows.size());
    for (int i = 0; same && i < list_->count(); ++i)
        same = list_->item(i)->data(Qt::UserRole).toString() ==
               QString::fromStdString(rows[static_cast<std::size_t>(i)].id.toString());
    if (!same) {
        list_->clear();
        for (const ClipboardItem& row : rows) {
            auto* item = new QListWidgetItem(rowLabel(row), list_);
            item->setData(Qt::UserRole, QString::fromStdString(row.id.toString()));
        }
        lastVisible_.clear();
    }
    const auto highlighted = state.selectedID && !state.highlightDimmed
                                 ? rowIndex(rows, *state.selectedID)
                                 : std::nullopt;
    for (int i = 0; i < list_->count(); ++i) {
        const bool on = highlighted && *highlighted == i;
        list_->item(i)->setBackground(on ? palette().highlight() : QBrush());
        list_->item(i)->setForeground(on ? palette().highlightedText() : palette().text());
    }
    if (highlighted)
        list_->scrollToItem(list_->item(*highlighted));
    if (!same)
        reportVisibleRows();
}

void PopoverView::reportVisibleRows() {
    if (!isVisible() || list_->count() == 0)
        return;
    // Rows are placed lazily; place them now so the rows in view are the real ones.
    list_->doItemsLayout();
    const QRect area = list_->viewport()->rect();
    std::vector<int> visible;
    for (int i = 0; i < list_->count(); ++i)
        if (list_->visualItemRect(list_->item(i)).intersects(area))
            visible.push_back(i);
    for (int i : visible)
        if (std::find(lastVisible_.begin(), lastVisible_.end(), i) == lastVisible_.end())
            model_.loadMoreIfNeeded(i);
    lastVisible_ = std::move(visible);
}

} // namespace tandle
