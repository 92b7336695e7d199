#pragma once

#include "core/support/Signal.h"
#include "tandle/preview/QuickLookContent.h"
#include "tandle/preview/SpacedTextEdit.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QScrollArea;
class QStackedLayout;

namespace tandle {

class BusySpinner;
class CapsulePill;
class LineLimitedLabel;
class QuickLookTextView;
class QuickLookViewModel;
class TransformBar;
class WebMetadataCardView;
struct QuickLookViewServices;

// The middle band of the preview window: the text (with a link card and the long-text notice),
// a link alone as its large card, the picture with its zoom button, a file's card, or in edit
// mode the transform bar over the editor. Follows the model; writes only the edit buffer, the
// zoom and the message.
class QuickLookContentView : public QWidget {
    Q_OBJECT
public:
    QuickLookContentView(QuickLookViewModel& model, QuickLookViewServices& services,
                         QWidget* parent = nullptr);
    ~QuickLookContentView() override;

    void refresh(const QuickLookPieces& pieces, const QColor& primary, const QColor& accent);
    // The editor takes the keyboard on the next turn of the event loop.
    void focusEditorSoon();

    // The link card's open callback.
    std::function<void()> onLinkOpened;

    SpacedTextEdit* editor() const { return editor_; }
    TransformBar* transformBar() const { return bar_; }
    QuickLookTextView* textView() const { return text_; }
    WebMetadataCardView* rowCard() const { return rowCard_; }
    WebMetadataCardView* largeCard() const { return largeCard_; }
    QLabel* notice() const { return noticeText_; }
    CapsulePill* zoomButton() const { return zoom_; }
    // The page shown now, and the picture's own page inside the image page (the picture fitted
    // or at actual size, or the loading state).
    QWidget* shownPage() const;
    QWidget* shownImageState() const;
    BusySpinner* imageSpinner() const { return imageSpinner_; }
    QuickLookPieces::Content shownContent() const { return shown_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeTextPage();
    QWidget* makeImagePage();
    QWidget* makeFilePage();
    QWidget* makeEditPage();
    void refreshImage(const QuickLookPieces& pieces, const QColor& primary);
    void refreshFile(const QColor& primary);
    void syncEditor();
    void placeZoomButton();

    QuickLookViewModel& model_;
    QuickLookViewServices& services_;
    QStackedLayout* pages_;
    QuickLookPieces::Content shown_ = QuickLookPieces::Content::none;
    QColor primary_;
    // Text page.
    WebMetadataCardView* rowCard_;
    QWidget* rowCardDivider_;
    QWidget* noticeRow_;
    QLabel* noticeIcon_;
    QLabel* noticeText_;
    QWidget* noticeDivider_;
    QuickLookTextView* text_;
    // Link page.
    QScrollArea* linkScroll_;
    WebMetadataCardView* largeCard_;
    // Image page.
    QWidget* imagePage_;
    QStackedLayout* imageStates_;
    QLabel* imageWaiting_;
    BusySpinner* imageSpinner_;
    // The zoom last drawn for the image shown; none while no image is shown.
    std::optional<bool> shownActualSize_;
    QWidget* fittedImage_;
    QScrollArea* actualScroll_;
    QLabel* actualImage_;
    CapsulePill* zoom_;
    // File page.
    QLabel* fileSymbol_;
    LineLimitedLabel* fileTitle_;
    LineLimitedLabel* filePath_;
    // Edit page.
    TransformBar* bar_;
    SpacedTextEdit* editor_;
    bool syncingEditor_ = false;
    std::vector<Connection> connections_;
};

} // namespace tandle
