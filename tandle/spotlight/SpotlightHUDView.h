#pragma once

#include "core/support/Signal.h"
#include "tandle/presentation/ChoiceMark.h"
#include "tandle/presentation/UnsavedSign.h"
#include "tandle/spotlight/SpotlightHUDLayout.h"
#include "tandle/spotlight/SpotlightResultList.h"

#include <QWidget>

class QBoxLayout;
class QLabel;
class QStackedWidget;
class QToolButton;

namespace tandle {

class SpotlightCategoryChips;
class SpotlightHUDController;
class SpotlightHUDModel;
class SpotlightFooter;
class SpotlightMultiSelectionPane;
class SpotlightPreviewPane;
class SpotlightTagRow;
class SpotlightSearchField;
class ThumbnailCache;
class WebMetadataCache;
class WindowDragHandle;
class Workspace;

// The spotlight panel's root view, 840 × 540: the grip, the search header, the category chips,
// the tag row (Tags only), the list beside the right pane (or the empty state) and the footer,
// on the theme's background with drag strips along both sides. The header carries the search
// field with the key map; the other areas are the places the header, list, panes and footer
// widgets go. It reads and changes the panel's state only through the model.
class SpotlightHUDView : public QWidget, public ChoiceMarkPlaces, public UnsavedSignPlaces {
    Q_OBJECT
public:
    // `thumbnails` gives the preview's image inspector its pictures; `sources` gives the rows
    // their source icons (none without) and their clock.
    SpotlightHUDView(SpotlightHUDModel& model, SpotlightHUDController& controller,
                     ThumbnailCache& thumbnails, SpotlightResultList::Sources sources = {},
                     QWidget* parent = nullptr);
    ~SpotlightHUDView() override;

    SpotlightSearchField& searchField() const { return *searchField_; }
    WindowDragHandle& grip() const { return *grip_; }
    WindowDragHandle& leadingDragStrip() const { return *leadingStrip_; }
    WindowDragHandle& trailingDragStrip() const { return *trailingStrip_; }
    QWidget& header() const { return *header_; }
    QWidget& categoryChips() const { return *chips_; }
    QWidget& tagRow() const { return *tagRow_; }
    QWidget& list() const { return *list_; }
    SpotlightResultList& resultList() const { return *resultList_; }
    QToolButton& clearButton() const { return *clear_; }
    QToolButton& settingsButton() const { return *settings_; }
    SpotlightCategoryChips& categoryChipRow() const { return *categoryRow_; }
    SpotlightTagRow& tagChipRow() const { return *tagChips_; }
    SpotlightMultiSelectionPane& multiSelectionPane() const { return *multiPane_; }
    QWidget& rightPane() const { return *rightPane_; }
    QWidget& emptyState() const { return *emptyState_; }
    QWidget& footer() const { return *footer_; }
    SpotlightFooter& footerBar() const { return *footerBar_; }
    SpotlightPreviewPane& previewPane() const { return *previewPane_; }
    QLabel& emptySymbol() const { return *emptySymbol_; }
    QLabel& emptyTitle() const { return *emptyTitle_; }
    QLabel& emptySubtitle() const { return *emptySubtitle_; }
    spotlight_layout::RightPane shownRightPane() const;
    // The preview pane's link section: the link-preview cache and the desktop that opens links.
    void setLinkServices(WebMetadataCache& cache, Workspace& workspace);
    QColor backgroundColor() const;
    std::optional<QRect> choiceMarkFrame(const Uuid& item, const QWidget& host) const override {
        return resultList_->choiceMarkFrame(item, host);
    }
    // In the footer, before the clip count and its badge.
    QRect unsavedSignFrame(QSize sign, const QWidget& host) const override;
    std::vector<QWidget*> unsavedSignNeighbours() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    QWidget* buildSplit();
    void sync();
    void placeDragStrips();
    void buildHeader(QWidget* header);
    void syncHeaderIcon();
    void syncEmptyState();

    SpotlightHUDModel& model_;
    SpotlightHUDController& controller_;
    ThumbnailCache& thumbnails_;
    WindowDragHandle* grip_ = nullptr;
    WindowDragHandle* leadingStrip_ = nullptr;
    WindowDragHandle* trailingStrip_ = nullptr;
    QWidget* header_ = nullptr;
    SpotlightSearchField* searchField_ = nullptr;
    QWidget* chips_ = nullptr;
    QWidget* tagRow_ = nullptr;
    QWidget* split_ = nullptr;
    QWidget* list_ = nullptr;
    QWidget* rightPane_ = nullptr;
    QStackedWidget* rightPanes_ = nullptr;
    QWidget* emptyState_ = nullptr;
    QWidget* footer_ = nullptr;
    SpotlightFooter* footerBar_ = nullptr;
    SpotlightPreviewPane* previewPane_ = nullptr;
    QLabel* emptySymbol_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptySubtitle_ = nullptr;
    QBoxLayout* chipsLayout_ = nullptr;
    SpotlightResultList::Sources sources_;
    SpotlightResultList* resultList_ = nullptr;
    QLabel* magnifier_ = nullptr;
    QToolButton* clear_ = nullptr;
    QToolButton* settings_ = nullptr;
    QString headerIconKey_;
    bool synced_ = false;
    // The background last asked for: the panel repaints itself only when it changes, its parts
    // each when theirs do.
    QColor shownBackground_;
    SpotlightCategoryChips* categoryRow_ = nullptr;
    SpotlightTagRow* tagChips_ = nullptr;
    SpotlightMultiSelectionPane* multiPane_ = nullptr;
    Connection changed_;
    Connection storeChanged_;
};

} // namespace tandle
