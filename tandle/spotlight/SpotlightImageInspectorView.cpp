/*
 * Shows an image item as a thumbnail above a row with two size chips and two buttons. Showing the
 * widget, or giving it a new file while visible, starts a background load; the result is posted
 * back to the main thread, stored with the path it came from, and the chips are then refreshed.
 * Hiding drops both the load and the picture. Replacing or resetting load_ is what cancels a load,
 * because the posted result applies only while its ticket is still the current one. The button
 * handlers and chip texts read the current item, so setItem() redirects them without rebuilding
 * any widget.
 */
#include "tandle/spotlight/SpotlightImageInspectorView.h"

#include "core/support/Executor.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/platform/ControlText.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/presentation/CountText.h"
#include "tandle/preview/QuickLookContent.h"
#include "tandle/spotlight/SpotlightHUDModel.h"
#include "tandle/spotlight/SpotlightInspectorPicture.h"
#include "tandle/spotlight/SpotlightPreviewStyle.h"
#include "tandle/system/ThumbnailCache.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <system_error>

namespace tandle {

namespace {

using namespace spotlight_preview_style;

// QString::fromStdString reads the path's bytes as UTF-8.
QString pathText(const std::filesystem::path& file) {
    return QString::fromStdString(file.string());
}

// Builds a button without its colours or icon, which restyle() sets because they depend on the
// theme. With Qt::NoFocus a click leaves the keyboard focus where it was.
QPushButton* capsuleButton(const QString& objectName, const QString& title, const QString& tooltip,
                           QWidget* parent) {
    auto* button = new QPushButton(controlText(KeyGlyphs::linuxText(title)), parent);
    button->setObjectName(objectName);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(KeyGlyphs::linuxText(tooltip));
    button->setFont(sized(button->font(), 11, QFont::Medium));
    button->setIconSize(QSize(11, 11));
    return button;
}

} // namespace

SpotlightImageInspectorView::SpotlightImageInspectorView(
    const ClipboardItem& item, std::filesystem::path imageFile, SpotlightHUDModel& model,
    Executor& executor, ThumbnailCache& thumbnails, QWidget* parent)
    : QWidget(parent), item_(item), imageFile_(std::move(imageFile)), model_(model),
      executor_(executor), thumbnails_(thumbnails) {
    setObjectName(QStringLiteral("imageInspector"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    picture_ = new SpotlightInspectorPicture(this);
    column->addWidget(picture_);

    auto* row = new QHBoxLayout;
    row_ = row;
    row->setSpacing(8);
    pixelChip_ = chip(QStringLiteral("aspectratio"), pixelText_);
    pixelChip_->setObjectName(QStringLiteral("pixelSizeChip"));
    // chip() hands back only the text label through its reference argument, so the symbol label is
    // looked up by its object name.
    pixelSymbol_ = pixelChip_->findChild<QLabel*>(QStringLiteral("chipSymbol"));
    fileChip_ = chip(QStringLiteral("internaldrive"), fileText_);
    fileChip_->setObjectName(QStringLiteral("fileSizeChip"));
    fileSymbol_ = fileChip_->findChild<QLabel*>(QStringLiteral("chipSymbol"));
    row->addWidget(pixelChip_);
    row->addWidget(fileChip_);
    row->addStretch(1);
    annotate_ = capsuleButton(QStringLiteral("annotateButton"), QStringLiteral("Annotate (⌘E)"),
                              QStringLiteral("Annotate image with drawing tools (⌘E)"), this);
    quickLook_ =
        capsuleButton(QStringLiteral("quickLookButton"), QStringLiteral("Quick Look (Space)"),
                      QStringLiteral("Open Quick Look preview (Space / ⌥Space)"), this);
    // The panel goes first; the editor opens only on a picture read afresh from the file.
    connect(annotate_, &QPushButton::clicked, this, [this] { model_.annotateImage(item_); });
    // The shared preview opens or closes for the item; the panel stays open.
    connect(quickLook_, &QPushButton::clicked, this, [this] { model_.togglePreview(item_); });
    row->addWidget(annotate_);
    row->addWidget(quickLook_);
    column->addLayout(row);
    // Needs the chips, their object names and both buttons in place, since it styles them all. No
    // load starts here; showEvent() does that.
    restyle();
    refreshChips();
}

// Destroying load_ does not stop a background task already running. Its posted result finds the
// QPointer null and returns.
SpotlightImageInspectorView::~SpotlightImageInspectorView() = default;

// Creates a symbol label and a text label side by side, and sets `text` to the latter. The
// symbol's name is kept as a property so that restyle() can redraw the pixmap in a new colour
// later.
QWidget* SpotlightImageInspectorView::chip(const QString& symbol, QLabel*& text) {
    auto* chip = new QWidget(this);
    chip->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QHBoxLayout(chip);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->setSpacing(3);
    auto* icon = new QLabel(chip);
    icon->setObjectName(QStringLiteral("chipSymbol"));
    icon->setProperty("symbol", symbol);
    text = new QLabel(chip);
    // The stored pixel size is shown as it stands, never read as rich text.
    text->setTextFormat(Qt::PlainText);
    text->setFont(sized(text->font(), 10.5, QFont::Medium));
    layout->addWidget(icon);
    layout->addWidget(text);
    return chip;
}

// Recolours chips and buttons from the theme. The three colours joined form a key, so repeated
// calls from setItem() with the same theme skip the style sheets and pixmaps. The key starts
// empty, so the first call always styles.
void SpotlightImageInspectorView::restyle() {
    const ThemePalette theme = ThemePalette::forSetting(model_.appTheme(), palette());
    const QColor accent = theme.accent();
    const QColor secondary = theme.secondary();
    const QColor primary = palette().color(QPalette::WindowText);
    const QString key = accent.name() + secondary.name() + primary.name();
    if (key == styledFor_)
        return;
    styledFor_ = key;
    for (QWidget* chip : {pixelChip_, fileChip_}) {
        // The selector uses the chip's object name, which keeps the rounded background off the
        // labels inside it.
        chip->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 4px; } "
                                           "QLabel { color: %3; background: transparent; }")
                                .arg(chip->objectName(), rgba(primary, 0.05), secondary.name()));
    }
    for (QLabel* symbol : {pixelSymbol_, fileSymbol_})
        symbol->setPixmap(SymbolIcons::pixmap(symbol->property("symbol").toString(), 10, secondary,
                                              devicePixelRatioF()));
    // A capsule: a radius of half the height (a larger one makes the style draw square ends).
    const int radius = (annotate_->fontMetrics().height() + 2 * 4) / 2;
    // The radius above counts 4 px of padding at top and bottom, so it must change along with the
    // padding in both style sheets. With a font height of 14 it is (14 + 8) / 2 = 11.
    annotate_->setIcon(SymbolIcons::icon(QStringLiteral("pencil.tip.crop.circle"), accent, 11));
    annotate_->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; "
                       "border: none; border-radius: %3px; padding: 4px 8px; }")
            .arg(accent.name(), rgba(accent, 0.12))
            .arg(radius));
    quickLook_->setIcon(SymbolIcons::icon(QStringLiteral("eye"), secondary, 11));
    quickLook_->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; "
                       "border: none; border-radius: %3px; padding: 4px 8px; }")
            .arg(secondary.name(), rgba(primary, 0.06))
            .arg(radius));
}

// The item is replaced even when the file is the same, since its stored size or original path may
// differ. For a hidden view only the path is noted, and the next showEvent() loads it.
void SpotlightImageInspectorView::setItem(const ClipboardItem& item,
                                          std::filesystem::path imageFile) {
    item_ = item;
    if (imageFile != imageFile_) {
        imageFile_ = std::move(imageFile);
        // The former picture stays on show until the new one arrives.
        if (isVisible())
            startLoad();
    }
    restyle();
    refreshChips();
}

void SpotlightImageInspectorView::setAvailableHeight(int height) {
    // The chip and button are measured on their own as well, because a layout's size hint leaves
    // out hidden widgets and the pixel chip may be hidden.
    const int rowHeight = std::max({row_->sizeHint().height(), annotate_->sizeHint().height(),
                                    pixelChip_->sizeHint().height()});
    const int spacing = static_cast<QVBoxLayout*>(layout())->spacing();
    // A picture smaller than this would say nothing; the pane scrolls then instead.
    constexpr int smallest = 80;
    // With a spacing of 8 and a row of 24, a height of 300 leaves 268 for the picture; a height of
    // 100 would leave 68, so 80 is used.
    picture_->setHeightLimit(std::max(smallest, height - spacing - rowHeight));
}

void SpotlightImageInspectorView::refreshChips() {
    // A header size counts only for the file the picture on show came from.
    const QSize size = loadedFrom_ == imageFile_ ? loadedSize_ : QSize();
    // With no picture on show, only the size stored in the item can fill the chip.
    const std::optional<QString> pixels =
        picture_->image().isNull() ? pixelSizeText(item_, QSize()) : pixelSizeText(item_, size);
    pixelChip_->setVisible(pixels.has_value());
    pixelText_->setText(pixels.value_or(QString()));
    const std::optional<QString> bytes = fileSizeText(item_, imageFile_);
    fileChip_->setVisible(bytes.has_value());
    fileText_->setText(bytes.value_or(QString()));
}

std::optional<QString> SpotlightImageInspectorView::pixelSizeText(const ClipboardItem& item,
                                                                  QSize headerSize) {
    // The stored text wins over the header size and keeps its own form, so "800×600" becomes
    // "800×600 px".
    if (item.imagePixelSize && !item.imagePixelSize->empty())
        return QString::fromStdString(*item.imagePixelSize) + QStringLiteral(" px");
    // A default QSize is -1 by -1, which is how an unread header arrives here.
    if (!headerSize.isValid() || headerSize.isEmpty())
        return std::nullopt;
    return QStringLiteral("%1 × %2 px").arg(headerSize.width()).arg(headerSize.height());
}

std::optional<QString>
SpotlightImageInspectorView::fileSizeText(const ClipboardItem& item,
                                          const std::filesystem::path& imageFile) {
    // There is no fallback: if the item names an original that is gone, the result is none even
    // when imageFile exists.
    const std::filesystem::path file =
        item.originalPath ? std::filesystem::path(*item.originalPath) : imageFile;
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error) || error)
        return std::nullopt;
    // The file can vanish after the check above, so the error is tested again. The error_code
    // overloads report failure without throwing.
    const std::uintmax_t bytes = std::filesystem::file_size(file, error);
    if (error)
        return std::nullopt;
    return byteCountText(static_cast<std::int64_t>(bytes));
}

const QImage& SpotlightImageInspectorView::loadedImage() const {
    return picture_->image();
}

bool SpotlightImageInspectorView::isLoading() const {
    return picture_->isLoading();
}

QWidget& SpotlightImageInspectorView::picture() const {
    return *picture_;
}

void SpotlightImageInspectorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    startLoad();
}

void SpotlightImageInspectorView::hideEvent(QHideEvent* event) {
    // Off screen the picture goes; a running load is dropped and the loading flag kept.
    load_.reset();
    picture_->setImage(QImage());
    // Forgets the source along with the picture, so the old header size is not matched to the file
    // before the next load ends.
    loadedFrom_.clear();
    refreshChips();
    QWidget::hideEvent(event);
}

// Assigning a new Load releases the former one, which expires the ticket of any load still
// running.
void SpotlightImageInspectorView::startLoad() {
    load_ = std::make_shared<Load>();
    picture_->setLoading(true);
    std::weak_ptr<Load> ticket = load_;
    QPointer<SpotlightImageInspectorView> self(this);
    // The task uses the cache and the executor through plain pointers, so both must outlive it.
    // The path is copied because imageFile_ may change meanwhile on the main thread.
    ThumbnailCache* thumbnails = &thumbnails_;
    Executor* executor = &executor_;
    const std::filesystem::path file = imageFile_;
    executor_.runInBackground(TaskPriority::userInitiated, [=] {
        const QString path = pathText(file);
        QImage image = thumbnails->thumbnail(path);
        // Only the header: the real size of the picture, not of its thumbnail.
        const QSize size = image.isNull() ? QSize() : QImageReader(path).size();
        // The widget is touched only in this posted step, on the main thread.
        executor->postMain([=] {
            // A load for a file no longer shown, or for an inspector gone, changes nothing.
            if (!self || ticket.expired() || self->load_ != ticket.lock())
                return;
            self->load_.reset();
            // Size and source are set before refreshChips(), which compares loadedFrom_ with
            // imageFile_. If the thumbnail came back null, the size is invalid and the chip falls
            // back to the stored text.
            self->loadedSize_ = size;
            self->loadedFrom_ = file;
            self->picture_->setImage(image);
            self->picture_->setLoading(false);
            self->refreshChips();
        });
    });
}

} // namespace tandle
