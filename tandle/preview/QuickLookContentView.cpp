/*
 * Builds the preview's content pages and switches between them. refresh takes the pieces worked
 * out from the model, fills the matching page, brings it forward and clears the link cards that
 * aren't in use. Edits run in a loop: typing writes the model's editText, whose change signal runs
 * syncEditor, which replaces the editor's text only if it differs; transforms and reset write the
 * same buffer and reach the editor by that path. The pieces given to refresh must match the
 * model's present state, since some pages read the item without checking for it.
 */
#include "tandle/preview/QuickLookContentView.h"

#include "core/text/SmartDetector.h"
#include "tandle/links/WebMetadataCardView.h"
#include "tandle/look/CapsulePill.h"
#include "tandle/look/Motion.h"
#include "tandle/look/Shade.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/preview/PreviewLabels.h"
#include "tandle/preview/QuickLookTextView.h"
#include "tandle/preview/QuickLookViewModel.h"
#include "tandle/preview/QuickLookViewServices.h"
#include "tandle/preview/SpacedTextEdit.h"
#include "tandle/preview/TransformBar.h"

#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace tandle {

namespace {

// Indices into pages_, so they must keep the order of the addWidget calls in the constructor.
enum Page { blankPage, textPage, linkPage, imagePage, filePage, editPage };

// A hairline in the text colour, faint.
class Divider : public QWidget {
public:
    Divider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The colour is read at each paint, so a new palette needs no call to the divider.
        painter.fillRect(rect(), withOpacity(palette().color(QPalette::WindowText), 0.12));
    }
};

QWidget* divider() {
    return new Divider;
}

} // namespace

// pages_ starts without a parent and gets one when it is added to outer. The make methods create
// members used further down, such as rowCard_, so the loop over the cards has to follow them.
QuickLookContentView::QuickLookContentView(QuickLookViewModel& model,
                                           QuickLookViewServices& services, QWidget* parent)
    : QWidget(parent), model_(model), services_(services), pages_(new QStackedLayout) {
    auto* outer = new QVBoxLayout(this);
    // Keeps the pages off the outline that paintEvent draws along the edge.
    outer->setContentsMargins(1, 1, 1, 1);
    outer->addLayout(pages_);
    pages_->addWidget(new QWidget);
    pages_->addWidget(makeTextPage());
    linkScroll_ = new QScrollArea;
    linkScroll_->setWidgetResizable(true);
    linkScroll_->setFrameShape(QFrame::NoFrame);
    linkScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* linkHolder = new QWidget;
    auto* linkColumn = new QVBoxLayout(linkHolder);
    linkColumn->setContentsMargins(16, 16, 16, 16);
    largeCard_ = new WebMetadataCardView(services_.linkPreviews, services_.workspace);
    linkColumn->addWidget(largeCard_, 0, Qt::AlignTop);
    linkColumn->addStretch(1);
    linkScroll_->setWidget(linkHolder);
    linkScroll_->viewport()->setAutoFillBackground(false);
    // QScrollArea turns on its widget's background fill in setWidget, so this has to come after
    // that call for the band's own fill to show through.
    linkHolder->setAutoFillBackground(false);
    pages_->addWidget(linkScroll_);
    pages_->addWidget(makeImagePage());
    pages_->addWidget(makeFilePage());
    pages_->addWidget(makeEditPage());
    // onLinkOpened is read at the time of the click, so the owner may set it after construction.
    for (WebMetadataCardView* card : {rowCard_, largeCard_})
        card->onOpen = [this] {
            if (onLinkOpened)
                onLinkOpened();
        };
    // Catches buffer changes made outside the editor, such as a transform or a reset, without
    // waiting for a refresh.
    connections_.push_back(model_.editText.changed.connect([this](const auto&) { syncEditor(); }));
}

QuickLookContentView::~QuickLookContentView() = default;

// From top to bottom: link card, notice, text. The first two can be hidden along with their
// dividers, and the text takes the freed height through its stretch of 1.
QWidget* QuickLookContentView::makeTextPage() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* cardHolder = new QWidget;
    auto* cardMargin = new QVBoxLayout(cardHolder);
    cardMargin->setContentsMargins(8, 8, 8, 8);
    rowCard_ = new WebMetadataCardView(services_.linkPreviews, services_.workspace);
    cardMargin->addWidget(rowCard_);
    column->addWidget(cardHolder);
    rowCardDivider_ = divider();
    column->addWidget(rowCardDivider_);
    noticeRow_ = new QWidget;
    // Without the fill, the faint window colour that refresh puts in the palette wouldn't be
    // painted.
    noticeRow_->setAutoFillBackground(true);
    auto* notice = new QHBoxLayout(noticeRow_);
    notice->setContentsMargins(10, 4, 10, 4);
    notice->setSpacing(6);
    noticeIcon_ = new QLabel;
    noticeIcon_->setFixedSize(11, 11);
    noticeText_ = plainLabel();
    QFont caption = noticeText_->font();
    caption.setPixelSize(11);
    noticeText_->setFont(caption);
    notice->addWidget(noticeIcon_);
    notice->addWidget(noticeText_);
    notice->addStretch();
    column->addWidget(noticeRow_);
    noticeDivider_ = divider();
    column->addWidget(noticeDivider_);
    text_ = new QuickLookTextView;
    column->addWidget(text_, 1);
    // The holder and its divider go with the card they hold.
    cardHolder->setVisible(false);
    // Covers a form change that comes between refreshes; refresh applies the same test for itself.
    rowCard_->onFormChanged = [this, cardHolder] {
        const bool card = rowCard_->look().form != WebMetadataCardLook::Form::none;
        cardHolder->setVisible(card);
        rowCardDivider_->setVisible(card);
    };
    // No member keeps the holder, so refresh finds it through this property. It is stored as
    // QObject* and has to be read back as that same type.
    rowCard_->setProperty("holder", QVariant::fromValue<QObject*>(cardHolder));
    return page;
}

QWidget* QuickLookContentView::makeEditPage() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new TransformBar(TransformBar::Style::pill);
    bar_->onTransform = [this](EditTransform transform) {
        // Text and message are handled apart, so either may be absent. With no text, the buffer
        // stays as it is.
        const EditTransformOutcome outcome = applyEditTransform(transform, model_.editText.get());
        if (outcome.text)
            model_.editText.set(*outcome.text);
        if (outcome.message)
            model_.showToast(*outcome.message);
    };
    bar_->onReset = [this] {
        // Setting the buffer is enough; its change signal brings the editor into line.
        model_.editText.set(model_.originalText.get());
        model_.showToast(resetMessage);
    };
    column->addWidget(bar_);
    column->addWidget(divider());
    editor_ = new SpacedTextEdit;
    editor_->setFrameShape(QFrame::NoFrame);
    // Tab goes into the text instead of moving the focus to the next widget.
    editor_->setTabChangesFocus(false);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    editor_->setFont(mono);
    editor_->document()->setDocumentMargin(10);
    // Lets the band's painted background show behind the text.
    editor_->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    column->addWidget(editor_, 1);
    connect(editor_, &QTextEdit::textChanged, this, [this] {
        // Text put in by syncEditor came from the model, so it isn't written back.
        if (!syncingEditor_)
            model_.editText.set(editor_->toPlainText().toStdString());
    });
    return page;
}

QWidget* QuickLookContentView::shownPage() const {
    return pages_->currentWidget();
}

// The order matters: shown_ is updated before the switch because syncEditor reads it, while the
// old value stays in before for the focus and fade decisions at the end.
void QuickLookContentView::refresh(const QuickLookPieces& pieces, const QColor& primary,
                                   const QColor& accent) {
    primary_ = primary;
    using Content = QuickLookPieces::Content;
    const Content before = shown_;
    const bool wasEditing = before == Content::edit;
    shown_ = pieces.content;
    const QString theme = services_.appTheme ? services_.appTheme() : QString();
    // A missing callback and an empty name both lead to the default theme.
    for (WebMetadataCardView* card : {rowCard_, largeCard_})
        card->setAppTheme(theme.isEmpty() ? QStringLiteral("tandleCream") : theme);
    switch (pieces.content) {
    case Content::none:
        pages_->setCurrentIndex(blankPage);
        break;
    case Content::text: {
        rowCard_->setLink(pieces.link, false);
        auto* holder = qobject_cast<QWidget*>(rowCard_->property("holder").value<QObject*>());
        // The form is read after setLink so that it reflects the new link. A card without a form
        // takes no room, as its holder and divider are hidden too.
        const bool card = pieces.link && rowCard_->look().form != WebMetadataCardLook::Form::none;
        holder->setVisible(card);
        rowCardDivider_->setVisible(card);
        noticeRow_->setVisible(pieces.notice);
        noticeDivider_->setVisible(pieces.notice);
        // notice is only a flag; the numbers come from the model, so they are checked before use.
        if (pieces.notice && model_.textStats.get()) {
            noticeText_->setText(
                largeSnippetNotice(*model_.textStats.get(), model_.isForceShowingAllText.get()));
            inkLabel(noticeText_, withOpacity(primary, 0.55));
            noticeIcon_->setPixmap(
                SymbolIcons::pixmap(QStringLiteral("info.circle.fill"), 11, accent));
            QPalette shade = noticeRow_->palette();
            shade.setColor(QPalette::Window, withOpacity(primary, 0.03));
            noticeRow_->setPalette(shade);
        }
        text_->setText(QString::fromStdString(model_.previewText.get()));
        pages_->setCurrentIndex(textPage);
        break;
    }
    case Content::pureLink:
        // pieces.link is empty for a link alone, so the link is found again in the item's text.
        largeCard_->setLink(SmartDetector::detectURL(model_.item.get()->text.value_or("")), true);
        pages_->setCurrentIndex(linkPage);
        break;
    case Content::imageLoading:
    case Content::imageUnavailable:
    case Content::image:
        refreshImage(pieces, primary);
        pages_->setCurrentIndex(imagePage);
        break;
    case Content::file:
        refreshFile(primary);
        pages_->setCurrentIndex(filePage);
        break;
    case Content::edit:
        syncEditor();
        bar_->setInk(primary);
        bar_->setResetVisible(model_.editText.get() != model_.originalText.get());
        pages_->setCurrentIndex(editPage);
        // Only on entering edit mode; otherwise each refresh while editing would pull the keyboard
        // back from another widget.
        if (!wasEditing)
            focusEditorSoon();
        break;
    }
    // Switching one text between reading and editing eases the new page in.
    const bool readingToEditing = before == Content::text && shown_ == Content::edit;
    const bool editingToReading = before == Content::edit && shown_ == Content::text;
    // Other changes, such as from a link alone to editing, switch at once.
    if (readingToEditing || editingToReading)
        fadeIn(pages_->currentWidget(), motions::previewModeSwitch());
    // Link cards only live on their own page.
    if (pieces.content != Content::text)
        rowCard_->setLink(std::nullopt, false);
    if (pieces.content != Content::pureLink)
        largeCard_->setLink(std::nullopt, true);
    // The band's fill and outline use primary_, which may have changed.
    update();
}

// Copies the edit buffer into the editor if they differ. After a typed "a" the buffer already
// equals the editor's text, so nothing is replaced and the caret stays put.
void QuickLookContentView::syncEditor() {
    const QString buffer = QString::fromStdString(model_.editText.get());
    if (editor_->toPlainText() != buffer) {
        // Replacing the text raises textChanged at once; the flag keeps that from writing to the
        // model.
        syncingEditor_ = true;
        editor_->setText(buffer);
        syncingEditor_ = false;
    }
    // Outside edit mode the reset button can wait, as refresh sets it on entry.
    if (shown_ == QuickLookPieces::Content::edit)
        bar_->setResetVisible(model_.editText.get() != model_.originalText.get());
}

void QuickLookContentView::focusEditorSoon() {
    // A delay of 0 waits for the event loop, by which time refresh has finished switching to the
    // edit page. With editor_ as the context the call is dropped if the editor is destroyed first,
    // and the lambda doesn't hold this.
    QTimer::singleShot(0, editor_, [editor = editor_] { editor->setFocus(); });
}

void QuickLookContentView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Half of the 0.8 pen falls on each side of the path, so an inset of 0.4 keeps the whole
    // outline inside the widget, from 0 to 0.8.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4), 9, 9);
    painter.fillPath(shape, withOpacity(primary_, 0.04));
    painter.setPen(QPen(withOpacity(primary_, 0.10), 0.8));
    painter.drawPath(shape);
}

} // namespace tandle
