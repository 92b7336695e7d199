#include "tandle/popover/PopoverView.h"

#include "tandle/popover/HistoryRowActions.h"
#include "tandle/popover/PopoverHeader.h"
#include "tandle/popover/PopoverHistoryList.h"
#include "tandle/popover/PopoverModel.h"
#include "tandle/popover/RowContent.h"
#include "tandle/presentation/KeptSearch.h"
#include "tandle/presentation/PopoverPanel.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tandle {

PopoverView::PopoverView(PopoverLayoutServices services, QWidget* parent)
    : QWidget(parent), model_(services.env.actions.model()),
      layout_(new PopoverLayout(std::move(services), this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(layout_);
    setAttribute(Qt::WA_TranslucentBackground);
    // Not by a click: a click on a tab, a row or its menu leaves the caret in the search field,
    // from which the list is driven.
    setFocusPolicy(Qt::TabFocus);
    new KeptSearch(*this, *searchField());
}

PopoverView::~PopoverView() {
    disconnect(becameKey_);
    disconnect(resignedKey_);
}

QLineEdit* PopoverView::searchField() const {
    return layout_->header()->searchField();
}

bool PopoverView::queryOnItsWay() const {
    return layout_->header()->queryOnItsWay();
}

PopoverHistoryList* PopoverView::list() const {
    return layout_->historyList();
}

std::optional<QRect> PopoverView::choiceMarkFrame(const Uuid& item, const QWidget& host) const {
    return list()->choiceMarkFrame(item, host);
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
}

void PopoverView::keyPressEvent(QKeyEvent* event) {
    // A key the search field saw already and left alone bubbles up here: it was answered once.
    if (searchField()->hasFocus() || !model_.handleKeyAfterPanel(KeyChord::from(*event)))
        QWidget::keyPressEvent(event);
}

} // namespace tandle
