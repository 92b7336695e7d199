#pragma once

#include "core/support/Signal.h"
#include "tandle/dock/SidePanelCell.h"
#include "tandle/presentation/ChoiceMark.h"
#include "tandle/system/RepeatingTimer.h"

#include <QWidget>

#include <memory>

class QBoxLayout;

namespace tandle {

class SidePanelChrome;
class SidePanelList;
class SidePanelModel;
class SidePanelSearchField;
class TypedQuery;

// The side dock's root view, arranged by the stored edge. Top to bottom: the grip with its
// capsule (36 wide, 52 at the bottom edge), the header, the filter area (search box, category
// chips and, under Tags, the tag bar: three rows on the side edges, search and chips in one
// row at the bottom), a divider, the stack bar (selection mode only), the list area (the list,
// the strip or the empty state), a divider and the footer, on the theme's background with
// rounded corners. The search field and the root carry the key map. The header, chips, tag bar,
// stack bar, empty state and footer are filled by SidePanelChrome; rows and cards open the row
// menu on a secondary click. While shown (a pinned dock may stay up for hours) it redraws on a
// tick, so times and missing-file badges follow the clock and the disk.
class SidePanelView : public QWidget, public ChoiceMarkPlaces {
    Q_OBJECT
public:
    SidePanelView(SidePanelModel& model, SidePanelCellServices services, QWidget* parent = nullptr);
    ~SidePanelView() override;

    SidePanelSearchField& searchField() const { return *searchField_; }
    // The search field's text has not reached the list yet: keys for the rows wait.
    bool queryOnItsWay() const;
    SidePanelList& list() const { return *list_; }
    QWidget& grip() const { return *grip_; }
    QWidget& gripCapsule() const { return *capsule_; }
    QWidget& header() const { return *header_; }
    QWidget& searchBox() const { return *searchBox_; }
    // The chip rows as placed: each scrolls sideways when its chips are wider than the dock.
    QWidget& categoryChips() const { return *chipsScroll_; }
    QWidget& tagBar() const { return *tagArea_; }
    QWidget& tagChips() const { return *tagBar_; }
    QWidget& stackBar() const { return *stackBar_; }
    QWidget& emptyState() const { return *emptyState_; }
    QWidget& footer() const { return *footer_; }
    bool isBottomLayout() const { return bottom_; }
    QColor backgroundColor() const;
    std::optional<QRect> choiceMarkFrame(const Uuid& item, const QWidget& host) const override;

    // Puts the shell's drag area into the grip, under the capsule.
    void setGripHandle(QWidget* handle);
    // Redraws from the model and the store now (it is otherwise done on the next turn). Hidden,
    // only the first time: the showing redraws.
    void sync();
    // Times read in whole minutes; the tick keeps them within half a minute of the truth.
    static constexpr double refreshTickSeconds = 30;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void arrange(bool bottom);
    void scheduleSync();

    SidePanelModel& model_;
    SidePanelCellServices services_;
    QWidget* grip_ = nullptr;
    QWidget* capsule_ = nullptr;
    QWidget* header_ = nullptr;
    QBoxLayout* filterRow_ = nullptr;
    QWidget* searchBox_ = nullptr;
    SidePanelSearchField* searchField_ = nullptr;
    TypedQuery* typed_ = nullptr;
    QWidget* chips_ = nullptr;
    QWidget* chipsScroll_ = nullptr;
    QWidget* tagArea_ = nullptr;
    QWidget* tagBar_ = nullptr;
    QWidget* stackBar_ = nullptr;
    QWidget* stackBarDivider_ = nullptr;
    SidePanelList* list_ = nullptr;
    std::unique_ptr<SidePanelChrome> chrome_;
    QWidget* emptyState_ = nullptr;
    QWidget* footer_ = nullptr;
    bool bottom_ = false;
    bool arranged_ = false;
    bool syncPending_ = false;
    bool synced_ = false;
    QString paletteKey_; // the colours the view and its bars were last painted in
    RepeatingTimer refreshTick_;
    Connection changed_;
    Connection storeChanged_;
};

} // namespace tandle
