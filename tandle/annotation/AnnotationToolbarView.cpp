/*
 * Lays out buttons for tools, colours, stroke weights and history in one row and ties them to a
 * shared document. Clicks write to the document or call its undo, redo and reset; the buttons' lit
 * and enabled states come back through refresh, which runs on the document's change signals. The
 * faces are closures run at paint time that read the button's state and the widget's current
 * palette, so a palette change needs no rebuild. tools_, swatches_ and dots_ match buttonTools(),
 * colors_ and weights_ index by index, and refresh depends on that. The document is held by
 * reference and must outlive the view.
 */
#include "tandle/annotation/AnnotationToolbarView.h"

#include "core/annotation/Color.h"
#include "tandle/look/Shade.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/platform/KeyGlyphs.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tandle {

namespace {

constexpr double toolSymbolSize = 13.5;
constexpr double historySymbolSize = 13;
constexpr double toolbarCornerRadius = 6;
constexpr double flashScale = 1.28;
constexpr double swatchScale = 1.2;
constexpr double swatchDiameter = 17;

struct ToolFace {
    AnnotationTool tool;
    const char* symbol;
    const char* tooltip;
};

// The buttons and buttonTools() are both made from this list, so its order is the order on screen
// and the two cannot drift apart. The letters in the tooltips are mere text: a change of key has
// to be made in toolForLetter as well. Symbols and tooltips are read as Latin-1.
const std::vector<ToolFace>& toolFaces() {
    static const std::vector<ToolFace> faces{
        {AnnotationTool::select, "cursorarrow", "Select (V)"},
        {AnnotationTool::arrow, "arrow.up.right", "Arrow (A)"},
        {AnnotationTool::rectangle, "rectangle", "Rectangle (R)"},
        {AnnotationTool::oval, "circle", "Oval (O)"},
        {AnnotationTool::blur, "drop.fill", "Blur Redact (B)"},
        {AnnotationTool::stepBadge, "1.circle.fill", "Step Counter (S)"},
        {AnnotationTool::text, "textformat", "Text Callout (T)"},
        {AnnotationTool::pen, "pencil.tip", "Pen (D)"},
        {AnnotationTool::highlighter, "highlighter", "Highlighter (H)"},
        {AnnotationTool::crop, "crop", "Crop (C)"},
    };
    return faces;
}

QColor primaryOf(const QWidget& widget) {
    return widget.palette().color(QPalette::WindowText);
}

QColor secondaryOf(const QWidget& widget) {
    return widget.palette().color(QPalette::PlaceholderText);
}

QColor swatchColor(const std::string& hex) {
    // A hex text that cannot be read gives an opaque red swatch, while the button still hands the
    // original text to the document when clicked.
    const Color c = Color::fromHex(hex).value_or(Color{1, 0, 0, 1});
    return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green),
                            static_cast<float>(c.blue), static_cast<float>(c.alpha));
}

// The symbol centred in the button, `size` points tall, scaled about the centre.
void paintSymbol(QPainter& painter, const QRectF& bounds, const QString& name, double size,
                 const QColor& color, double scale = 1.0) {
    // The square is a little larger than the nominal size: 13.5 gives a side of about 15.5.
    // Because the rectangle is built around the centre, scaling does not shift the symbol.
    const double side = size * 1.15 * scale;
    const QRectF rect(bounds.center().x() - side / 2, bounds.center().y() - side / 2, side, side);
    SymbolIcons::paint(painter, rect, name, color);
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(20);
    return line;
}

// The row has no parent yet; adding it to the main layout later hands over its ownership.
QHBoxLayout* group(int spacing) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

} // namespace

AnnotationToolbarButton::AnnotationToolbarButton(QSize size, Face face, QWidget* parent)
    : QAbstractButton(parent), size_(size), face_(std::move(face)) {
    // Without focus, a click on the palette leaves the keyboard with the widget that had it, so
    // the editor's keys go on working.
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(size);
    setCursor(Qt::ArrowCursor);
}

void AnnotationToolbarButton::setLit(bool lit) {
    // refresh calls this on each document change, mostly with an unchanged value. Returning here
    // keeps a running flash from being started again.
    if (lit_ == lit)
        return;
    lit_ = lit;
    // A hidden button jumps straight to the end value, so it does not appear halfway through an
    // old animation. Buttons that were given no curve jump as well.
    if (litMotion_ && isVisible())
        glow_.animateTo(lit ? 1 : 0, *litMotion_);
    else
        glow_.jumpTo(lit ? 1 : 0);
    // Faces may read isLit rather than the glow, so the change of state itself needs a repaint.
    update();
}

void AnnotationToolbarButton::animateLit(const MotionCurve& curve) {
    litMotion_ = curve;
}

void AnnotationToolbarButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An empty std::function would throw when called; a button without a face simply stays blank.
    if (face_)
        face_(painter, *this);
}

AnnotationToolbarView::AnnotationToolbarView(AnnotationDocument& document,
                                             std::vector<std::string> colors,
                                             std::vector<double> strokeWeights, QWidget* parent)
    : QWidget(parent), document_(document), colors_(std::move(colors)),
      weights_(std::move(strokeWeights)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 7, 14, 7);
    row->setSpacing(12);
    // The builders have to run before the rows are filled, because the loops below read the
    // vectors and pointers they set. The buttons are created with this view as parent, which
    // deletes them.
    buildTools();
    buildSwatches();
    buildWeights();
    buildHistory();
    auto* tools = group(3);
    for (auto* b : tools_)
        tools->addWidget(b);
    auto* swatches = group(2);
    for (auto* b : swatches_)
        swatches->addWidget(b);
    auto* dots = group(2);
    for (auto* b : dots_)
        dots->addWidget(b);
    auto* history = group(3);
    for (auto* b : {undo_, redo_, reset_})
        history->addWidget(b);
    row->addLayout(tools);
    row->addWidget(divider(this));
    row->addLayout(swatches);
    row->addWidget(divider(this));
    row->addLayout(dots);
    row->addWidget(divider(this));
    row->addLayout(history);

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 38));
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 4);
    setGraphicsEffect(shadow);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // The signals carry values of different types, so the callback takes any argument and ignores
    // it. refresh reads the whole state again from the document, whichever signal fired.
    const auto redraw = [this](const auto&) { refresh(); };
    connections_.push_back(document_.activeTool.changed.connect(redraw));
    connections_.push_back(document_.activeColorHex.changed.connect(redraw));
    connections_.push_back(document_.activeStrokeWidth.changed.connect(redraw));
    connections_.push_back(document_.elements.changed.connect(redraw));
    connections_.push_back(document_.cropRect.changed.connect(redraw));
    connections_.push_back(document_.cropVersion.changed.connect(redraw));
    connections_.push_back(document_.selectedElementIds.changed.connect(redraw));
    connections_.push_back(document_.isUndoFlashing.changed.connect(redraw));
    connections_.push_back(document_.isRedoFlashing.changed.connect(redraw));
    // The signals report later changes, so the state the document already has must be fetched once
    // here. The buttons exist by now, as refresh requires.
    refresh();
}

AnnotationToolbarView::~AnnotationToolbarView() = default;

const std::vector<AnnotationTool>& AnnotationToolbarView::buttonTools() {
    // Built once, on the first call, so the returned reference stays valid for later callers.
    static const std::vector<AnnotationTool> tools = [] {
        std::vector<AnnotationTool> list;
        for (const ToolFace& face : toolFaces())
            list.push_back(face.tool);
        return list;
    }();
    return tools;
}

QString AnnotationToolbarView::strokeTooltip(double weight) {
    return QStringLiteral("Stroke %1pt").arg(static_cast<long long>(std::trunc(weight)));
}

AnnotationToolbarButton* AnnotationToolbarView::toolButton(AnnotationTool tool) const {
    const auto& tools = buttonTools();
    for (std::size_t i = 0; i < tools.size(); ++i)
        if (tools[i] == tool)
            return tools_[i];
    // Tools without a button, such as pixelate, end here, so callers must be ready for null.
    return nullptr;
}

// Uses the classic theme's accent in the colour scheme of the widget's current palette. It is
// worked out anew at each paint, not stored.
QColor AnnotationToolbarView::accent() const {
    return ThemePalette(AppTheme::systemClassic, ThemePalette::colorScheme(palette())).accent();
}

void AnnotationToolbarView::buildTools() {
    for (const ToolFace& face : toolFaces()) {
        const QString symbol = QString::fromLatin1(face.symbol);
        auto* button = new AnnotationToolbarButton(
            {32, 28},
            [this, symbol](QPainter& painter, const AnnotationToolbarButton& b) {
                const QRectF bounds = b.rect();
                if (b.isLit())
                    painter.fillPath(
                        [&] {
                            QPainterPath p;
                            p.addRoundedRect(bounds, toolbarCornerRadius, toolbarCornerRadius);
                            return p;
                        }(),
                        faded(accent(), 0.2));
                paintSymbol(painter, bounds, symbol, toolSymbolSize,
                            b.isLit() ? accent() : primaryOf(*this));
            },
            this);
        button->setToolTip(QString::fromLatin1(face.tooltip));
        const AnnotationTool tool = face.tool;
        // A click on the active tool sets the same tool again; it does not switch it off.
        connect(button, &QAbstractButton::clicked, this,
                [this, tool] { document_.activeTool.set(tool); });
        tools_.push_back(button);
    }
}

void AnnotationToolbarView::buildSwatches() {
    for (const std::string& hex : colors_) {
        const QColor fill = swatchColor(hex);
        auto* button = new AnnotationToolbarButton(
            {24, 24},
            [this, fill](QPainter& painter, const AnnotationToolbarButton& b) {
                // A lit swatch is 17 * 1.2 = 20.4 wide with a ring of 2.5 * 1.2 = 3, half of it
                // outside the circle, so 23.4 in total. That just fits the 24 of the button;
                // raising either factor would clip the ring.
                const double scale = b.isLit() ? swatchScale : 1.0;
                const double ring = b.isLit() ? 2.5 : 0.5;
                const double d = swatchDiameter * scale;
                const QRectF circle(b.width() / 2.0 - d / 2, b.height() / 2.0 - d / 2, d, d);
                painter.setBrush(fill);
                painter.setPen(QPen(faded(primaryOf(*this), 0.35), ring * scale));
                painter.drawEllipse(circle);
            },
            this);
        button->setToolTip(QStringLiteral("Color ") + QString::fromStdString(hex));
        connect(button, &QAbstractButton::clicked, this,
                [this, hex] { document_.activeColorHex.set(hex); });
        swatches_.push_back(button);
    }
}

void AnnotationToolbarView::buildWeights() {
    for (const double weight : weights_) {
        auto* button = new AnnotationToolbarButton(
            {24, 24},
            [this, weight](QPainter& painter, const AnnotationToolbarButton& b) {
                painter.setPen(Qt::NoPen);
                if (b.isLit()) {
                    painter.setBrush(faded(accent(), 0.25));
                    painter.drawEllipse(QRectF(b.rect()));
                }
                // The dot is drawn at twice the weight to make small weights easy to tell apart: 4
                // becomes 8 wide. A weight above 12 would be clipped by the 24 wide button.
                const double d = weight * 2;
                painter.setBrush(primaryOf(*this));
                painter.drawEllipse(
                    QRectF(b.width() / 2.0 - d / 2, b.height() / 2.0 - d / 2, d, d));
            },
            this);
        button->setToolTip(strokeTooltip(weight));
        connect(button, &QAbstractButton::clicked, this,
                [this, weight] { document_.activeStrokeWidth.set(weight); });
        dots_.push_back(button);
    }
}

void AnnotationToolbarView::buildHistory() {
    // A factory for the two history faces. The inner closure keeps its own copies of the symbol
    // and the view pointer, so it stays valid after this method has returned.
    const auto flashFace = [this](QString symbol) {
        return [this, symbol](QPainter& painter, const AnnotationToolbarButton& b) {
            const QRectF bounds = b.rect();
            const QColor rest = b.isEnabled() ? primaryOf(*this) : faded(secondaryOf(*this), 0.4);
            // The flash springs in and out: colour and fill follow it, the symbol's size may
            // overshoot a little with the spring.
            const double glow = b.glow();
            // A spring may swing below 0 or above 1. Below 0 no background is painted, and the
            // clamp holds its opacity to at most 0.28.
            if (glow > 0) {
                QPainterPath p;
                p.addRoundedRect(bounds, toolbarCornerRadius, toolbarCornerRadius);
                painter.fillPath(p, faded(accent(), 0.28 * std::clamp(glow, 0.0, 1.0)));
            }
            // The symbol is 1.28 times its size at a glow of 1, and about 1.31 times at an
            // overshoot of 1.1.
            paintSymbol(painter, bounds, symbol, historySymbolSize, mixColors(rest, accent(), glow),
                        1.0 + (flashScale - 1.0) * glow);
        };
    };
    undo_ = new AnnotationToolbarButton({28, 28}, flashFace(QStringLiteral("arrow.uturn.backward")),
                                        this);
    // Without a curve the flash would switch on and off at once. Undo and redo are the buttons
    // that get one; the rest change state in a single step.
    undo_->animateLit(motions::undoFlash());
    undo_->setToolTip(KeyGlyphs::linuxText(QStringLiteral("Undo (⌘Z)")));
    connect(undo_, &QAbstractButton::clicked, this, [this] { document_.undo(); });
    redo_ = new AnnotationToolbarButton({28, 28}, flashFace(QStringLiteral("arrow.uturn.forward")),
                                        this);
    redo_->animateLit(motions::undoFlash());
    redo_->setToolTip(KeyGlyphs::linuxText(QStringLiteral("Redo (⇧⌘Z)")));
    connect(redo_, &QAbstractButton::clicked, this, [this] { document_.redo(); });
    reset_ = new AnnotationToolbarButton(
        {28, 28},
        [this](QPainter& painter, const AnnotationToolbarButton& b) {
            paintSymbol(painter, b.rect(), QStringLiteral("trash"), historySymbolSize,
                        b.isEnabled() ? primaryOf(*this) : faded(secondaryOf(*this), 0.4));
        },
        this);
    reset_->setToolTip(QStringLiteral("Reset Canvas"));
    connect(reset_, &QAbstractButton::clicked, this, [this] { document_.resetCanvas(); });
}

// Brings the buttons in line with the document and writes nothing back to it, so it can run from
// the document's signals without setting off further changes.
void AnnotationToolbarView::refresh() {
    const auto& tools = buttonTools();
    for (std::size_t i = 0; i < tools.size(); ++i)
        tools_[i]->setLit(document_.activeTool() == tools[i]);
    for (std::size_t i = 0; i < colors_.size(); ++i)
        swatches_[i]->setLit(document_.activeColorHex() == colors_[i]);
    for (std::size_t i = 0; i < weights_.size(); ++i)
        dots_[i]->setLit(document_.activeStrokeWidth() == weights_[i]);
    undo_->setEnabled(document_.canUndo());
    // Lit and enabled are independent: when the last step is undone the button may be disabled and
    // still flash, its glow rising from the faded colour.
    undo_->setLit(document_.isUndoFlashing());
    redo_->setEnabled(document_.canRedo());
    redo_->setLit(document_.isRedoFlashing());
    // A crop alone is enough to make a reset worthwhile, even with no elements drawn.
    reset_->setEnabled(!document_.elements().empty() || document_.cropRect().has_value());
    for (QWidget* button : {undo_, redo_, reset_})
        button->update();
}

void AnnotationToolbarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline is 1 wide and centred on its path, so without the half-unit inset its outer half
    // would be cut off at the widget's edge. Half the height as radius makes the ends semicircles.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = capsule.height() / 2;
    // The translucent material: the window colour, mostly opaque.
    painter.setBrush(faded(palette().color(QPalette::Window), 0.85));
    painter.setPen(QPen(faded(primaryOf(*this), 0.12), 1));
    painter.drawRoundedRect(capsule, radius, radius);
}

} // namespace tandle
