#pragma once

#include "core/support/Signal.h"
#include "core/support/Uuid.h"
#include "tandle/presentation/ChoiceMark.h"
#include "tandle/presentation/UnsavedSign.h"

#include <QWidget>

#include <memory>
#include <set>
#include <vector>

class QBoxLayout;
class QLabel;
class QScrollArea;
class QToolButton;

namespace tandle {

class Executor;
class InlineCaretModel;
class InlineRowView;
class ThumbnailCache;
class ThumbnailViewSource;
class TypedQuery;
struct InlineCaretState;

// The compact list panel's root view: the header band (category chip, query, clear button),
// the list of rows or the empty state, and the footer (key hints and the clip count, or the
// staging buttons and the staged count), on the theme's background. The view itself holds the
// keyboard: it has no text field, and every key goes to the model's key map. Paints and
// forwards only; the model decides. Image rows take their thumbnails from `thumbnails`, decoded
// on `executor`'s background queue, never while painting.
class InlineCaretView : public QWidget, public ChoiceMarkPlaces, public UnsavedSignPlaces {
    Q_OBJECT
public:
    // The panel the view is drawn for: as wide as the view asks, and high enough for five rows
    // above the one line of the footer.
    static constexpr QSize panelSize{390, 209};
    // Between the footer's hints; closer when the desktop's key names would not fit otherwise.
    static constexpr int footerSpacing = 6;
    static constexpr int footerTightSpacing = 3;

    InlineCaretView(InlineCaretModel& model, Executor& executor, ThumbnailCache& thumbnails,
                    QWidget* parent = nullptr);
    ~InlineCaretView() override;

    QWidget& header() const { return *header_; }
    QWidget& categoryChip() const { return *chip_; }
    QLabel& queryLabel() const { return *query_; }
    QToolButton& clearButton() const { return *clearButton_; }
    QScrollArea& list() const { return *list_; }
    QWidget& emptyState() const { return *emptyState_; }
    QLabel& emptyText() const { return *emptyText_; }
    QWidget& footer() const { return *footer_; }
    QLabel& countLabel() const { return *count_; }
    // The footer's hints or buttons shown, in order, as "key label".
    QStringList footerEntries() const;
    // Clicks the footer button whose label starts with `label`; false when there is none.
    bool clickFooter(const QString& label);
    const std::vector<InlineRowView*>& rows() const { return rows_; }
    QColor backgroundColor() const;
    // Over the trailing end of the chosen row, where its Return glyph or star is drawn.
    std::optional<QRect> choiceMarkFrame(const Uuid& item, const QWidget& host) const override;
    // In the header band, where the query's clear button leaves room: the footer is full.
    QRect unsavedSignFrame(QSize sign, const QWidget& host) const override;
    std::vector<QWidget*> unsavedSignNeighbours() const override { return {header_}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void build();
    void sync(const InlineCaretState* before);
    void syncHeader();
    void showSelectedRow();
    void syncRows();
    void syncFooter();
    void rowsCameIntoView();
    void fitFooter();

    InlineCaretModel& model_;
    std::unique_ptr<ThumbnailViewSource> thumbnails_;
    QWidget* header_ = nullptr;
    QWidget* chip_ = nullptr;
    QLabel* chipIcon_ = nullptr;
    QLabel* chipTitle_ = nullptr;
    QLabel* magnifier_ = nullptr;
    QLabel* query_ = nullptr;
    QToolButton* clearButton_ = nullptr;
    QScrollArea* list_ = nullptr;
    QWidget* rowsBox_ = nullptr;
    QBoxLayout* rowsLayout_ = nullptr;
    QWidget* emptyState_ = nullptr;
    QLabel* emptyIcon_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QWidget* footer_ = nullptr;
    // The footer's one line: hints or buttons, a stretch, the count.
    QBoxLayout* footerLayout_ = nullptr;
    QLabel* count_ = nullptr;
    std::vector<QWidget*> footerItems_;
    bool footerStaging_ = false;
    int footerStagedCount_ = -1;
    std::vector<InlineRowView*> rows_;
    std::set<Uuid> visibleRows_;
    bool appeared_ = false;
    TypedQuery* typed_ = nullptr;
    Connection changed_;
    Connection storeChanged_;
};

} // namespace tandle
