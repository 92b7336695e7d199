/*
 * Builds the image and file pages and fills them again on each refresh. The image page stacks
 * three states, waiting, fitted and actual size, with a zoom button floating over them.
 * refreshImage picks the state from the pieces and the model; a click on the button only flips the
 * model's zoom, and the page changes when refreshImage next runs. refreshFile reads the model's
 * item directly. The make methods must run before the refresh ones, since they create the widgets
 * those use.
 */
#include "tandle/preview/QuickLookContentView.h"

#include "tandle/look/BusySpinner.h"
#include "tandle/look/CapsulePill.h"
#include "tandle/look/Motion.h"
#include "tandle/look/Shade.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/presentation/LineLimitedLabel.h"
#include "tandle/preview/PreviewLabels.h"
#include "tandle/preview/QuickLookViewModel.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

// The picture and file pages of the preview's content band.
namespace tandle {

namespace {

// Indices into imageStates_, so they must keep the order in which makeImagePage adds the three
// widgets.
enum ImageState { waitingState, fittedState, actualState };

// The picture fitted into the area, its aspect kept, 12 points in from each side.
class FittedImage : public QWidget {
public:
    void set(const QImage& image) {
        image_ = image;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (image_.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF area = QRectF(rect()).adjusted(12, 12, -12, -12);
        // Scales up as well as down. A 400 by 200 picture in a 224 by 224 widget has a 200 by 200
        // area and is drawn 200 by 100, with its top at 62.
        const QSizeF fitted = QSizeF(image_.size()).scaled(area.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), fitted);
        target.moveCenter(area.center());
        painter.drawImage(target, image_);
    }

private:
    QImage image_;
};

} // namespace

QWidget* QuickLookContentView::makeImagePage() {
    imagePage_ = new QWidget;
    imageStates_ = new QStackedLayout(imagePage_);
    // A spinner over "Loading image…", 8 apart, centred; the spinner turns only while loading.
    auto* waiting = new QWidget;
    auto* waitingColumn = new QVBoxLayout(waiting);
    waitingColumn->setSpacing(8);
    waitingColumn->addStretch();
    imageSpinner_ = new BusySpinner(16);
    waitingColumn->addWidget(imageSpinner_, 0, Qt::AlignHCenter);
    imageWaiting_ = plainLabel();
    imageWaiting_->setAlignment(Qt::AlignCenter);
    waitingColumn->addWidget(imageWaiting_);
    waitingColumn->addStretch();
    imageStates_->addWidget(waiting);
    fittedImage_ = new FittedImage;
    imageStates_->addWidget(fittedImage_);
    actualScroll_ = new QScrollArea;
    actualScroll_->setFrameShape(QFrame::NoFrame);
    actualImage_ = new QLabel;
    actualImage_->setContentsMargins(12, 12, 12, 12);
    // The scroll area isn't told to resize its widget, so the label keeps the picture's size and
    // scrolls; refreshImage has to call adjustSize for it.
    actualScroll_->setWidget(actualImage_);
    actualScroll_->viewport()->setAutoFillBackground(false);
    imageStates_->addWidget(actualScroll_);
    // A child of the page but in no layout, so it can lie over the picture; placeZoomButton sets
    // its position.
    zoom_ = new CapsulePill(imagePage_);
    zoom_->onClick = [this] { model_.setZoomedToActualSize(!model_.isZoomedToActualSize().get()); };
    return imagePage_;
}

QWidget* QuickLookContentView::makeFilePage() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setSpacing(12);
    // This stretch and the one at the end share the spare height, which centres the column.
    column->addStretch();
    fileSymbol_ = new QLabel;
    fileSymbol_->setAlignment(Qt::AlignCenter);
    // The name wraps to four lines (as many as the smallest window holds), the path to two;
    // both end in "…" when cut, and break inside words too, so a long name never runs past the
    // card's edges.
    fileTitle_ = new LineLimitedLabel(4);
    fileTitle_->setObjectName(QStringLiteral("fileTitle"));
    fileTitle_->setAlignment(Qt::AlignCenter);
    QFont headline = fileTitle_->font();
    headline.setPixelSize(13);
    headline.setWeight(QFont::DemiBold);
    fileTitle_->setFont(headline);
    filePath_ = new LineLimitedLabel(2);
    filePath_->setObjectName(QStringLiteral("filePath"));
    filePath_->setAlignment(Qt::AlignCenter);
    filePath_->setContentsMargins(16, 0, 16, 0);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(11);
    filePath_->setFont(mono);
    column->addWidget(fileSymbol_);
    column->addWidget(fileTitle_);
    column->addWidget(filePath_);
    column->addStretch();
    return page;
}

void QuickLookContentView::refreshImage(const QuickLookPieces& pieces, const QColor& primary) {
    using Content = QuickLookPieces::Content;
    const QColor secondary = withOpacity(primary, 0.55);
    inkLabel(imageWaiting_, secondary);
    zoom_->setVisible(pieces.content == Content::image);
    if (pieces.content != Content::image) {
        // Forgetting the zoom here lets the next picture appear without a fade.
        shownActualSize_.reset();
        const bool unavailable = pieces.content == Content::imageUnavailable;
        imageWaiting_->setText(unavailable ? QStringLiteral("Image unavailable")
                                           : QStringLiteral("Loading image…"));
        imageSpinner_->setVisible(!unavailable);
        imageStates_->setCurrentIndex(waitingState);
        return;
    }
    const QImage& image = model_.loadedImage.get();
    const bool actual = model_.isZoomedToActualSize().get();
    if (actual) {
        actualImage_->setPixmap(QPixmap::fromImage(image));
        actualImage_->adjustSize();
        imageStates_->setCurrentIndex(actualState);
    } else {
        // The member is a plain QWidget because FittedImage is local to this file; the cast holds
        // as long as makeImagePage puts a FittedImage there.
        static_cast<FittedImage*>(fittedImage_)->set(image);
        imageStates_->setCurrentIndex(fittedState);
    }
    // Fades only when the zoom differs between two refreshes that both show a picture: going from
    // none to false is plain, from false to true fades.
    if (shownActualSize_ && *shownActualSize_ != actual)
        fadeIn(imageStates_->currentWidget(), motions::previewZoom());
    shownActualSize_ = actual;
    CapsulePill::Look look;
    look.foreground = primary;
    look.fill = withOpacity(palette().color(QPalette::Window), 0.7);
    look.border = withOpacity(primary, 0.12);
    look.medium = true;
    look.paddingX = 7;
    look.paddingY = 3.5;
    zoom_->setLook(look);
    // The label names what a click will do, not the present state.
    if (actual) {
        zoom_->setContent(QStringLiteral("arrow.down.right.and.arrow.up.left"),
                          QStringLiteral("Fit"));
        zoom_->setToolTip(QStringLiteral("Fit image to window"));
    } else {
        zoom_->setContent(QStringLiteral("plus.magnifyingglass"), QStringLiteral("100%"));
        zoom_->setToolTip(QStringLiteral("Zoom image to actual size (100%)"));
    }
    // The button shares its parent with the state widgets, so it is raised after a switch to stay
    // on top and clickable.
    zoom_->raise();
    // Placed last, since "Fit" and "100%" can give different widths.
    placeZoomButton();
}

// Needs an item: refresh calls it only for Content::file, which quickLookPieces sets only when
// there is one. The pieces must therefore come from the model's present state.
void QuickLookContentView::refreshFile(const QColor& primary) {
    const ClipboardItem& item = *model_.item.get();
    const QColor secondary = withOpacity(primary, 0.55);
    const bool video = item.isVideoFile();
    // The pixel ratio is passed on so that the 48-point symbol can be drawn sharply on dense
    // screens.
    fileSymbol_->setPixmap(
        SymbolIcons::pixmap(video ? QStringLiteral("video.fill") : QStringLiteral("doc.fill"), 48,
                            secondary, devicePixelRatioF()));
    // Falls back from name to path to a generic word, so an item with neither still gets a title.
    const std::optional<std::string>& title = item.fileName ? item.fileName : item.filePath;
    fileTitle_->setFullText(title ? QString::fromStdString(*title)
                                  : (video ? QStringLiteral("Video") : QStringLiteral("File")));
    inkLabel(fileTitle_, primary);
    filePath_->setVisible(item.filePath.has_value());
    filePath_->setFullText(QString::fromStdString(item.filePath.value_or("")));
    inkLabel(filePath_, secondary);
}

QWidget* QuickLookContentView::shownImageState() const {
    return imageStates_->currentWidget();
}

// Puts the button's right edge 10 points in: a page 600 wide and a button 60 wide give x = 530.
// adjustSize comes first because the position depends on the width.
void QuickLookContentView::placeZoomButton() {
    zoom_->adjustSize();
    zoom_->move(imagePage_->width() - zoom_->width() - 10, 10);
}

// No layout moves the zoom button, so a resize has to place it again.
void QuickLookContentView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeZoomButton();
}

} // namespace tandle
