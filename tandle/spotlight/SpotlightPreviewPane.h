#pragma once

#include "core/model/ClipboardItem.h"
#include "core/support/Signal.h"
#include "core/text/DetectedColor.h"
#include "tandle/spotlight/SpotlightImageInspectorView.h"
#include "tandle/spotlight/SpotlightPreviewContent.h"
#include "tandle/spotlight/SpotlightResultList.h"
#include "tandle/spotlight/SpotlightShownText.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tandle {

class Executor;
class SpotlightDetailsLine;
class SpotlightLinkWorkspace;
class WebMetadataCache;
class Workspace;
class SpotlightHUDModel;
class ThumbnailCache;

// The right-hand pane for the highlighted item: the header (source, time, copy with its
// checkmark, favourite, "More actions"), the missing-file strip, the scrolling sections (text
// block with its syntax row and numbered lines, or the inline editor, and the action chips) and
// the footer (the item's details and "Paste to Active App"). Built from the model's state and
// what is shown of the highlighted text, read off the main thread.
class SpotlightPreviewPane : public QWidget {
    Q_OBJECT
public:
    // `thumbnails` gives the image inspector its pictures.
    SpotlightPreviewPane(SpotlightHUDModel& model, Executor& executor, ThumbnailCache& thumbnails,
                         SpotlightResultList::Sources sources, QWidget* parent = nullptr);
    ~SpotlightPreviewPane() override;

    // The link section's card reads the link-preview cache and opens links on `workspace`'s
    // desktop; without them no link section is drawn.
    void setLinkServices(WebMetadataCache& cache, Workspace& workspace);

    // Follows the highlighted item; the content is rebuilt only when the item, the edit or the
    // theme changed.
    void sync();

    QLabel& sourceName() const { return *name_; }
    QLabel& timeLabel() const { return *time_; }
    QToolButton& copyButton() const { return *copy_; }
    QToolButton& favoriteButton() const { return *favorite_; }
    QToolButton& moreButton() const { return *more_; }
    QWidget& missingStrip() const { return *missing_; }
    QPushButton& dismissMissingButton() const { return *dismissMissing_; }
    SpotlightDetailsLine& summary() const { return *summary_; }
    QPushButton& pasteButton() const { return *paste_; }
    // The inline editor while an edit is open here, else none.
    QPlainTextEdit* editor() const { return editor_; }
    QLabel* editorCounts() const { return editorCounts_; }
    const std::vector<spotlight_preview::Section>& shownSections() const { return sections_; }
    // The image inspector while an image with a stored file is shown, else none.
    SpotlightImageInspectorView* imageInspector() const { return inspector_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader(QVBoxLayout* column);
    void buildFooter(QVBoxLayout* column);
    void syncHeader(const ClipboardItem& item);
    void rebuildContent(const ClipboardItem& item, const spotlight_preview::TextInspection* text);
    void syncSummary(const ClipboardItem& item);
    QWidget* textBlock(const std::string& text,
                       const spotlight_preview::TextInspection& inspection);
    QWidget* inlineEditor();
    QWidget* actionChips(const std::vector<DirectAction>& actions);
    QWidget* colorSection(const DetectedColor& color);
    QWidget* fileBox(const ClipboardItem& item);
    QWidget* linkSection(const DetectedURL& link);
    bool linkIsNotWebsite(const std::optional<DetectedURL>& link) const;
    void copyShown();

    SpotlightHUDModel& model_;
    Executor& executor_;
    ThumbnailCache& thumbnails_;
    SpotlightResultList::Sources sources_;
    // What the pane shows of the highlighted text, and the counts of all of it, read off the
    // main thread.
    SpotlightShownText shownText_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    QLabel* icon_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* time_ = nullptr;
    QToolButton* copy_ = nullptr;
    QToolButton* favorite_ = nullptr;
    QToolButton* more_ = nullptr;
    QWidget* missing_ = nullptr;
    QPushButton* dismissMissing_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    SpotlightDetailsLine* summary_ = nullptr;
    QPushButton* paste_ = nullptr;
    QPlainTextEdit* editor_ = nullptr;
    QWidget* editorFrame_ = nullptr;
    QLabel* editorCounts_ = nullptr;
    QPointer<SpotlightImageInspectorView> inspector_;
    std::optional<ClipboardItem> item_;
    QString contentKey_;
    std::optional<Uuid> summaryFor_;
    QString summaryKey_;
    std::vector<spotlight_preview::Section> sections_;
    WebMetadataCache* linkCache_ = nullptr;
    std::unique_ptr<SpotlightLinkWorkspace> linkWorkspace_;
    Connection linkTick_;
};

} // namespace tandle
