/*
 * Joins the annotation document, the canvas and the bars into one editor and keeps the picture in
 * step with the document's crop version. Key presses and the undo, redo and delete shortcuts
 * become actions through the key table and end in perform. A crop cuts the current image, moves
 * the document on and files the new picture under its version; undo and redo of a crop come back
 * as a version change, which followCropVersion answers with the filed picture. Both paths then
 * prune the pictures and refresh the canvas and the size label.
 */
#include "tandle/annotation/ImageAnnotatorView.h"

#include "core/annotation/CropBoxGeometry.h"
#include "tandle/annotation/AnnotationCanvasView.h"
#include "tandle/annotation/AnnotationToolbarView.h"
#include "tandle/annotation/ImageAnnotationRenderer.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/platform/ControlText.h"
#include "tandle/platform/KeyGlyphs.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace tandle {

namespace {

const std::vector<std::string> paletteColors{"#FF3B30", "#FF9500", "#34C759", "#007AFF",
                                             "#AF52DE", "#FFFFFF", "#000000"};
const std::vector<double> paletteWeights{2, 4, 6};

// Pixels divided by the image's pixel ratio: 3200 x 2160 pixels at a ratio of 2 are 1600 x 1080
// points.
Size pointSizeOf(const QImage& image) {
    const QSizeF size = image.deviceIndependentSize();
    return {size.width(), size.height()};
}

QPushButton* barButton(const QString& title, QWidget* parent) {
    auto* button = new QPushButton(controlText(title), parent);
    // The editor itself keeps the keyboard, as plain buttons on the Mac do not take it.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// The document takes its clock and executor from services_, which must therefore stay declared
// before it. The layout is built ahead of the connections because followCropVersion uses the
// canvas and the size label. The uncropped image is filed as version 0.
ImageAnnotatorView::ImageAnnotatorView(ImageAnnotatorServices services,
                                       std::optional<ClipboardItem> item, QImage image,
                                       QWidget* parent)
    : QWidget(parent), services_(std::move(services)), item_(std::move(item)), baseImage_(image),
      currentImage_(image), imageHistory_{{0, image}},
      document_(services_.clock, services_.executor) {
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(640, 480);
    buildLayout();
    buildShortcuts();
    connections_.push_back(document_.cropVersion.changed.connect(
        [this](const std::int64_t& version) { followCropVersion(version); }));
    connections_.push_back(document_.isEditingText.changed.connect([this](const bool& editing) {
        // The keys come back to the editor once a callout is committed.
        if (!editing && isVisible())
            setFocus(Qt::OtherFocusReason);
    }));
}

ImageAnnotatorView::~ImageAnnotatorView() = default;

// The scale comes from the base image, not the current one, so a crop does not zoom the canvas. A
// base of 1600 x 1080 points gives 0.5 and shows at 800 x 540; cropped to 600 x 400 points it
// shows at 300 x 200, although there is room for more. The lower bounds of 1 keep an empty image
// from dividing by zero or giving an empty canvas.
Size ImageAnnotatorView::displaySize() const {
    const Size base = pointSizeOf(baseImage_);
    const double w = std::max(base.width, 1.0);
    const double h = std::max(base.height, 1.0);
    const double scale = std::min({maxDisplayWidth / w, maxDisplayHeight / h, 1.0});
    const Size current = pointSizeOf(currentImage_);
    return {std::max(scale * current.width, 1.0), std::max(scale * current.height, 1.0)};
}

QString ImageAnnotatorView::sizeText() const {
    return QStringLiteral("%1 \u00D7 %2 px").arg(currentImage_.width()).arg(currentImage_.height());
}

QString ImageAnnotatorView::defaultFileName(double secondsSince1970) {
    // The cast drops the fraction, so two saves within one second suggest the same name.
    return QStringLiteral("Screenshot_%1.png").arg(static_cast<long long>(secondsSince1970));
}

void ImageAnnotatorView::buildLayout() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    toolbar_ = new AnnotationToolbarView(document_, paletteColors, paletteWeights, this);
    column->addSpacing(16);
    column->addWidget(toolbar_, 0, Qt::AlignHCenter);

    auto* area = new QWidget(this);
    area->setAutoFillBackground(true);
    area->setBackgroundRole(QPalette::Window);
    auto* areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(24, 24, 24, 24);
    canvas_ = new AnnotationCanvasView(
        document_, services_.executor, currentImage_, displaySize(), [this] { applyCrop(); }, area);
    areaLayout->addWidget(canvas_, 0, Qt::AlignCenter);
    // The stretch of 1 gives the spare height to the canvas area; the toolbar and the bottom bar
    // keep theirs.
    column->addWidget(area, 1);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    column->addWidget(line);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("annotatorBottomBar"));
    bar->setAutoFillBackground(true);
    bar->setBackgroundRole(QPalette::Base);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    sizeLabel_ = new QLabel(sizeText(), bar);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(11);
    sizeLabel_->setFont(mono);
    sizeLabel_->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(sizeLabel_);
    row->addStretch(1);
    auto* save = barButton(QStringLiteral("Save As…"), bar);
    save->setObjectName(QStringLiteral("saveAsButton"));
    connect(save, &QPushButton::clicked, this, [this] { saveImage(); });
    auto* cancel = barButton(QStringLiteral("Cancel"), bar);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (services_.close)
            services_.close();
    });
    done_ = barButton(KeyGlyphs::linuxText(QStringLiteral("Done & Copy (⌘↵)")), bar);
    done_->setObjectName(QStringLiteral("doneAndCopyButton"));
    done_->setDefault(true);
    paintDoneProminent();
    connect(done_, &QPushButton::clicked, this, [this] { doneAndCopy(); });
    for (QWidget* button : {save, cancel, done_})
        row->addWidget(button);
    column->addWidget(bar);
}

void ImageAnnotatorView::paintDoneProminent() {
    // Filled with the desktop's accent, its title and checkmark in the colour drawn on it.
    const QPalette desktop = palette();
    const QColor onAccent = desktop.color(QPalette::HighlightedText);
    QPalette prominent = done_->palette();
    // The disabled group is left alone, so a disabled button keeps its usual dimmed look.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        prominent.setColor(group, QPalette::Button, desktop.color(group, QPalette::Highlight));
        prominent.setColor(group, QPalette::ButtonText, onAccent);
    }
    done_->setPalette(prominent);
    // The icon is made in a fixed colour and does not follow the palette, so it is built again on
    // each call.
    done_->setIcon(SymbolIcons::icon(QStringLiteral("checkmark"), onAccent));
}

void ImageAnnotatorView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A palette change can arrive before buildLayout has made the button, hence the null check.
    // Setting the button's own palette sends the event to the button and not to the editor, so
    // this does not loop.
    if (event->type() == QEvent::PaletteChange && done_)
        paintDoneProminent();
}

void ImageAnnotatorView::buildShortcuts() {
    // The window-wide layer: each asks the key table what the key does right now. Escape is
    // left to the editor's key handler (the editor's buttons take no focus, so it hears it):
    // over a crop box it is the crop controls' Cancel, and a second live shortcut would make
    // both ambiguous.
    const auto add = [this](const QKeySequence& sequence, int key,
                            Qt::KeyboardModifiers modifiers) {
        auto* shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WindowShortcut);
        // The state is read when the shortcut fires, not when it is built, so one shortcut can act
        // now and do nothing a moment later.
        connect(shortcut, &QShortcut::activated, this, [this, key, modifiers] {
            if (const auto action =
                    AnnotatorKeyMap::shortcutAction({key, {}, modifiers, false}, keyState()))
                perform(*action);
        });
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_Z), Qt::Key_Z, Qt::ControlModifier);
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), Qt::Key_Z,
        Qt::ControlModifier | Qt::ShiftModifier);
    add(QKeySequence(Qt::Key_Backspace), Qt::Key_Backspace, Qt::NoModifier);
    add(QKeySequence(Qt::Key_Delete), Qt::Key_Delete, Qt::NoModifier);
    // The "Done & Copy" button's own shortcut, also while a callout is typed.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Return and the keypad's Enter are different Qt keys, so each needs its own shortcut.
        auto* done = new QShortcut(QKeySequence(Qt::CTRL | key), this);
        done->setContext(Qt::WindowShortcut);
        connect(done, &QShortcut::activated, this, [this] { doneAndCopy(); });
    }
}

AnnotatorKeyState ImageAnnotatorView::keyState() const {
    return {document_.isEditingText(), !document_.selectedElementIds().empty(),
            document_.cropRect().has_value()};
}

// A key the table takes is accepted even when its command is none, which stops it here; a key it
// does not take goes to the base class and can travel on to the parent.
void ImageAnnotatorView::keyPressEvent(QKeyEvent* event) {
    const AnnotatorKey key{event->key(), event->text(), event->modifiers(), event->isAutoRepeat()};
    if (const auto action = AnnotatorKeyMap::keyAction(key, keyState())) {
        perform(*action);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ImageAnnotatorView::perform(const AnnotatorKeyAction& action) {
    using Command = AnnotatorKeyAction::Command;
    switch (action.command) {
    case Command::none:
        break;
    case Command::setTool:
        document_.activeTool.set(action.tool);
        break;
    case Command::undo:
        document_.undo();
        break;
    case Command::redo:
        document_.redo();
        break;
    case Command::deleteSelected:
        document_.deleteSelected();
        break;
    case Command::applyCrop:
        applyCrop();
        break;
    case Command::doneAndCopy:
        doneAndCopy();
        break;
    case Command::cancelCrop:
        document_.cancelCrop();
        break;
    case Command::clearSelection:
        document_.clearSelection();
        break;
    case Command::nudge:
        document_.nudgeSelected(action.dx, action.dy);
        break;
    }
}

// Turns the pending box from canvas points into image pixels, cuts the image and records the step
// in the document. Each early return comes before the document is touched, so a refused crop
// leaves the box pending and the picture as it was.
void ImageAnnotatorView::applyCrop() {
    const std::optional<Rect> pending = document_.cropRect();
    if (!pending)
        return;
    const Size shown = displaySize();
    // Only the part of the box on the image can be cut (a box may reach past its edges).
    const Rect box =
        CropBoxGeometry::clippedToImage(*pending, Rect::make(0, 0, shown.width, shown.height));
    // Checked after clipping, and both sides must be larger than the limit: a box 40 wide with 5
    // points of its height on the image is refused.
    if (!(box.size.width > minCropSide && box.size.height > minCropSide))
        return;
    const QImage bitmap = ImageAnnotationRenderer::bitmap(currentImage_);
    if (bitmap.isNull())
        return;
    // Pixels per canvas point on each axis: 1600 pixels shown 800 wide give 2, so a box at x 100
    // that is 300 wide is cut from pixel 200 with a width of 600.
    const double sx = bitmap.width() / std::max(shown.width, 1.0);
    const double sy = bitmap.height() / std::max(shown.height, 1.0);
    const QImage cropped = ImageAnnotationRenderer::crop(
        currentImage_,
        Rect::make(box.minX() * sx, box.minY() * sy, box.size.width * sx, box.size.height * sy));
    if (cropped.isNull())
        return;
    currentImage_ = cropped;
    // The flag keeps followCropVersion out while the document changes its version, since the new
    // picture is not filed yet. It must be cleared right after, or later undo and redo would leave
    // the old picture on the canvas.
    applyingCrop_ = true;
    document_.applyCrop(box.minX(), box.minY());
    applyingCrop_ = false;
    // Read after the step, so this is the new version. Assignment replaces a picture already filed
    // under that number.
    imageHistory_[document_.cropVersion()] = cropped;
    pruneImageHistory();
    showCurrentImage();
}

// Version 0 takes the base image, and other versions take their filed picture; a version with no
// picture keeps the current one on show.
void ImageAnnotatorView::followCropVersion(std::int64_t version) {
    // An older picture of the same version must not stand in for the one just cut.
    if (applyingCrop_)
        return;
    if (version == 0) {
        currentImage_ = baseImage_;
    } else if (const auto found = imageHistory_.find(version); found != imageHistory_.end()) {
        currentImage_ = found->second;
    }
    pruneImageHistory();
    showCurrentImage();
}

// Drops the pictures whose version the document no longer refers to, which bounds the memory they
// hold. It must run after the document has changed, or the references would be those of the
// earlier state. Version 0 stays even when it is not referenced.
void ImageAnnotatorView::pruneImageHistory() {
    const std::set<std::int64_t> referenced = document_.referencedCropVersions();
    std::erase_if(imageHistory_, [&referenced](const auto& entry) {
        return entry.first != 0 && !referenced.contains(entry.first);
    });
}

// Call this after currentImage_ is set, because both the display size and the label's text are
// worked out from it.
void ImageAnnotatorView::showCurrentImage() {
    canvas_->setImage(currentImage_, displaySize());
    sizeLabel_->setText(sizeText());
}

} // namespace tandle
