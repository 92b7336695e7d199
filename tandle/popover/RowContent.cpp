/*
 * Builds the widget that shows a history item inside its row, chosen by the item's kind and, for
 * text, by whether the row is expanded. Collapsed texts, files and images share a base that lays a
 * drag source over the preview; expanded text goes into a scroll view with its own drag. Either
 * way, clicks and drag events end up at HistoryRowActions. The widgets copy the item but refer to
 * the row environment, its actions and the store, which must therefore outlive them.
 */
#include "tandle/popover/RowContent.h"

#include "core/store/HistoryStore.h"
#include "core/support/Unicode.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/popover/HistoryRowActions.h"
#include "tandle/popover/PopoverTextView.h"
#include "tandle/presentation/LineLimitedLabel.h"
#include "tandle/system/AppIconCache.h"
#include "tandle/system/AsyncThumbnailView.h"
#include "tandle/system/FileDragSource.h"
#include "tandle/system/ImageConversion.h"
#include "tandle/system/ScreenshotDragSource.h"
#include "tandle/system/TextDragSource.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tandle {

QColor secondaryInk(const QWidget* widget) {
    return faded(widget->palette().color(QPalette::WindowText), 0.55);
}

namespace {

// The circle is 12 across and sits 2 below the given corner, so a swatch takes up 12 by 14. The
// thin outline keeps a colour close to the background visible.
void paintSwatch(QPainter& painter, const QPointF& topLeft, const DetectedColor& color,
                 const QColor& primary) {
    QColor fill = QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                                   static_cast<float>(color.blue), static_cast<float>(color.alpha));
    const QRectF circle(topLeft + QPointF(0, 2), QSizeF(12, 12));
    painter.setBrush(fill);
    painter.setPen(QPen(faded(primary, 0.2), 0.5));
    painter.drawEllipse(circle);
}

// A preview that forwards its clicks to the row and carries the drag source over itself.
class PreviewHost : public QWidget {
public:
    // The item is copied, while env is kept by reference and used at a later click.
    PreviewHost(const ClipboardItem& item, RowEnvironment& env, QWidget* parent)
        : QWidget(parent), item_(item), env_(env) {}

    // Makes the overlay a child of the preview and routes its events to the row's actions. Its
    // geometry is not set here but in resizeEvent, so call this before the preview gets its size,
    // as makeRowPreview does right after construction.
    void setOverlay(DragSourceView* overlay) {
        overlay_ = overlay;
        overlay->setParent(this);
        // The callbacks capture their own copy of the item and the actions pointer instead of this
        // preview, so they depend only on the actions staying alive.
        const ClipboardItem item = item_;
        HistoryRowActions* actions = &env_.actions;
        overlay->onClick = [actions, item](Qt::KeyboardModifiers mods) {
            actions->handleRowClick(item, mods & Qt::ControlModifier, mods & Qt::ShiftModifier);
        };
        overlay->onDragBegan = [actions, item] { actions->dragBegan(item); };
        overlay->onEnded = [actions, item](bool accepted) { actions->dragEnded(accepted, item); };
        overlay->onDroppedInApp = [actions] { actions->noteDropInsideOwnWindow(); };
        // Puts the drag source above other children, such as an image's thumbnail, which would
        // otherwise get the mouse first.
        overlay->raise();
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        if (overlay_)
            overlay_->setGeometry(rect());
    }
    // QWidget ignores a press by default, which would hand it, and the release after it, to the
    // parent. Accepting it brings the release here. This path serves previews without an overlay.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Dragging off the preview before letting go cancels the click, and other buttons do
        // nothing.
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
            return;
        const auto mods = QGuiApplication::keyboardModifiers();
        env_.actions.handleRowClick(item_, mods & Qt::ControlModifier, mods & Qt::ShiftModifier);
    }

    ClipboardItem item_;
    RowEnvironment& env_;
    DragSourceView* overlay_ = nullptr;
};

// Draws the collapsed text, with a swatch before it when the text is a colour. Height and painting
// both use linesAt, so the widget is as tall as the lines it draws.
class CollapsedTextPreview final : public PreviewHost {
public:
    CollapsedTextPreview(const ClipboardItem& item, const RowPresentation& row, RowEnvironment& env,
                         QWidget* parent)
        : PreviewHost(item, env, parent), text_(row.collapsedText), color_(row.color) {
        setFont(RowFonts::body());
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        if (color_)
            setToolTip(colorSwatchHelp(*color_));
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const qreal spacing = QFontMetricsF(font()).lineSpacing();
        // Rounded up so the last line isn't clipped, and never less than one line, even for an
        // empty text: at a line spacing of 16.5, one line gives 17 and two give 33.
        return static_cast<int>(std::ceil(spacing * std::max<qsizetype>(1, linesAt(width).size())));
    }
    QSize sizeHint() const override { return {300, heightForWidth(300)}; }

protected:
    void changeEvent(QEvent* event) override {
        // The kept lines were broken with the old font's widths, so they must go before anything
        // measures again.
        if (event->type() == QEvent::FontChange)
            measured_.clear();
        PreviewHost::changeEvent(event);
    }
    void resizeEvent(QResizeEvent* event) override {
        PreviewHost::resizeEvent(event);
        // The height depends on the width, which is known only now. Setting it can cause another
        // resize, but at the same width the height comes out the same, so this settles.
        setFixedHeight(heightForWidth(width()));
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = palette().color(QPalette::WindowText);
        if (color_)
            paintSwatch(painter, QPointF(0, 0), *color_, ink);
        painter.setPen(ink);
        painter.setFont(font());
        const QFontMetricsF metrics(font());
        const qreal left = textIndent();
        // drawText places a baseline at this point, so the first line starts one ascent down
        // instead of at 0.
        qreal y = metrics.ascent();
        for (const QString& line : linesAt(width())) {
            painter.drawText(QPointF(left, y), line);
            y += metrics.lineSpacing();
        }
    }

private:
    // The swatch's 12 plus a gap of 6.
    qreal textIndent() const { return color_ ? 18 : 0; }
    // The preview's lines at `width`, its own line breaks kept and the second line cut at the
    // tail. Laying the text out is the dearest part of placing a row, and the list asks at every
    // refresh: the text is fixed, so the lines hold until the font changes. One placing asks at
    // a few widths in turn (the hint's, the list's, the row's own), so a few are kept.
    const QStringList& linesAt(int width) const {
        for (const Measured& kept : measured_)
            if (kept.width == width)
                return kept.lines;
        // The entry added first goes, however recently it was used: after 300, 280, 260 and 240,
        // asking for 220 drops 300. Adding or dropping entries also ends the life of references
        // returned earlier, so callers must not hold on to them.
        if (measured_.size() == keptWidths)
            measured_.removeFirst();
        // The swatch's indent comes off the width: at 300 a colour's text wraps at 282. The floor
        // of 1 covers widths smaller than the indent.
        measured_.append(
            {width, LineLimitedLabel::lines(text_, font(), std::max<qreal>(1, width - textIndent()),
                                            collapsedLines)});
        return measured_.last().lines;
    }
    static constexpr int collapsedLines = 2;
    static constexpr qsizetype keptWidths = 4;
    struct Measured {
        int width;
        QStringList lines;
    };
    QString text_;
    std::optional<DetectedColor> color_;
    // Mutable because the const size queries fill it.
    mutable QList<Measured> measured_;
};

// One line with the file's symbol, its name and, when known, its size.
class FileLinePreview final : public PreviewHost {
public:
    FileLinePreview(const ClipboardItem& item, RowEnvironment& env, QWidget* parent)
        : PreviewHost(item, env, parent), line_(fileInfoLine(item)) {
        setFixedHeight(18);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor secondary = secondaryInk(this);
        SymbolIcons::paint(painter, QRectF(0, 2, 14, 14), line_.symbol, secondary);
        // The symbol's 14 plus a gap of 6.
        qreal x = 20;
        QString sizeText = line_.size.value_or(QString());
        const QFontMetricsF small(RowFonts::caption2());
        // The size is measured first so that a long name can't push it out: in a width of 200, a
        // size text 40 wide leaves the name 200 - 20 - 46 = 134, and the name loses its middle to
        // fit.
        const qreal sizeWidth = sizeText.isEmpty() ? 0 : small.horizontalAdvance(sizeText) + 6;
        painter.setFont(RowFonts::body());
        painter.setPen(palette().color(QPalette::WindowText));
        const QFontMetricsF metrics(RowFonts::body());
        const QString name =
            metrics.elidedText(line_.name, Qt::ElideMiddle, std::max(0.0, width() - x - sizeWidth));
        painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         name);
        if (!sizeText.isEmpty()) {
            // The size follows the name as drawn, after elision, instead of sitting at the right
            // edge.
            x += metrics.horizontalAdvance(name) + 6;
            painter.setFont(RowFonts::caption2());
            painter.setPen(faded(secondary, 0.7));
            painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
                             sizeText);
        }
    }

private:
    FileLine line_;
};

class ImagePreview final : public PreviewHost {
public:
    ImagePreview(const ClipboardItem& item, const std::optional<std::filesystem::path>& file,
                 RowEnvironment& env, QWidget* parent)
        : PreviewHost(item, env, parent) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(3);
        // Without a file there is nothing to load or drag: paintEvent draws "[image]", and
        // makeRowPreview adds no overlay, so clicks reach the base class's handlers.
        if (!file) {
            placeholder_ = true;
            setFixedHeight(18);
            return;
        }
        auto* thumb = new AsyncThumbnailView(QString::fromStdString(file->string()), 44,
                                             env.executor, env.thumbnails, this);
        column->addWidget(thumb, 0, Qt::AlignLeft);
        if (item.imagePixelSize && !item.imagePixelSize->empty()) {
            badge_ = QString::fromStdString(*item.imagePixelSize);
            // Reserves the strip at the bottom where paintEvent draws the badge, which is 14 high;
            // the badge is no widget, so the layout doesn't know of it.
            column->addSpacing(14);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor secondary = secondaryInk(this);
        painter.setFont(RowFonts::caption2());
        if (placeholder_) {
            painter.setPen(secondary);
            painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("[image]"));
            return;
        }
        if (badge_.isEmpty())
            return;
        const QFontMetricsF metrics(RowFonts::caption2());
        // Margin 4, icon slot 9, gap 3, text, margin 4: a text 50 wide gives a box of 70. The text
        // offset of 16 below is the sum of the first three, so change them together.
        const QRectF box(0, height() - 14, 4 + 9 + 3 + metrics.horizontalAdvance(badge_) + 4, 14);
        QPainterPath shape;
        shape.addRoundedRect(box, 3, 3);
        // The secondary ink is already faded to 0.55; dividing by that makes the fill 0.12 of the
        // text colour.
        painter.fillPath(shape, faded(secondary, 0.12 / 0.55));
        SymbolIcons::paint(painter, QRectF(box.left() + 4, box.top() + 3, 8, 8),
                           QStringLiteral("aspectratio"), secondary);
        painter.setPen(secondary);
        painter.drawText(box.adjusted(16, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, badge_);
    }

private:
    bool placeholder_ = false;
    QString badge_;
};

class SwatchView final : public QWidget {
public:
    SwatchView(const DetectedColor& color, QWidget* parent) : QWidget(parent), color_(color) {
        // Just the room paintSwatch needs: 12 wide, and 2 above a circle of 12.
        setFixedSize(12, 14);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSwatch(painter, QPointF(0, 0), color_, palette().color(QPalette::WindowText));
    }

private:
    DetectedColor color_;
};

// Builds the expanded text, with a swatch at its left for a colour. At most a beginning is shown,
// so the text to drag is handed over separately.
QWidget* makeExpandedText(const ClipboardItem& item, const RowPresentation& row,
                          RowEnvironment& env, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    if (row.color) {
        auto* swatch = new SwatchView(*row.color, box);
        swatch->setToolTip(colorSwatchHelp(*row.color));
        line->addWidget(swatch, 0, Qt::AlignTop);
    }
    HistoryRowActions* actions = &env.actions;
    HistoryStore& store = actions->store();
    ScrollableTextView::Contents contents;
    if (store.fullTextIsLarge(item)) {
        // The row shows a beginning; the whole text is read off the main thread, for a drag.
        const auto head = store.textHead(item, expandedPreviewCharacters);
        // Falls back to the item's own text, then to an empty one. fullText stays unset here, so
        // the view uses this beginning for a drag if the large read isn't available.
        contents.text = QString::fromStdString(head ? head->text : item.text.value_or(""));
        contents.largeText = [&store, item] { return store.largeFullText(item); };
    } else {
        // The store's text comes first, then the item's own, then an empty string.
        const std::string full = store.fullText(item).value_or(item.text.value_or(std::string()));
        contents.fullText = QString::fromStdString(full);
        // Cutting by graphemes keeps a character built from several code points, such as an emoji
        // with a skin tone, in one piece.
        contents.text =
            QString::fromStdString(unicode::graphemePrefix(full, expandedPreviewCharacters));
    }
    contents.font = RowFonts::body();
    contents.onClick = [actions, item](Qt::KeyboardModifiers mods) {
        actions->handleRowClick(item, mods & Qt::ControlModifier, mods & Qt::ShiftModifier);
    };
    contents.onDragBegan = [actions, item] { actions->dragBegan(item); };
    contents.onEnded = [actions, item](bool accepted) { actions->dragEnded(accepted, item); };
    contents.onDroppedInApp = [actions] { actions->noteDropInsideOwnWindow(); };
    auto* view = new ScrollableTextView(contents, box);
    view->setFixedHeight(expandedTextHeight(contents.text, contents.font));
    line->addWidget(view, 1);
    return box;
}

} // namespace

// An item without a source app gives a null image, so check for that before drawing.
QImage sourceAppIcon(const ClipboardItem& item, AppIconCache& icons) {
    if (!item.sourceBundleID)
        return {};
    return icons.icon(QString::fromStdString(*item.sourceBundleID));
}

// The parent given here owns the widget returned, and each overlay belongs to its preview.
QWidget* makeRowPreview(const ClipboardItem& item, const RowPresentation& row, RowEnvironment& env,
                        QWidget* parent) {
    HistoryStore& store = env.actions.store();
    switch (item.kind) {
    case ItemKind::text: {
        // The expanded view brings its own drag source, so it gets no overlay.
        if (row.expanded)
            return makeExpandedText(item, row, env, parent);
        auto* preview = new CollapsedTextPreview(item, row, env, parent);
        if (item.text) {
            auto* drag = new TextDragSource;
            // The stored text, not the row's shorter collapsed preview.
            drag->text = QString::fromStdString(*item.text);
            drag->item = item;
            // Both lookups refer to the store and run only when called, so building a row doesn't
            // load its full text.
            drag->store = [&store](const ClipboardItem& i) { return store.fullText(i); };
            drag->largeStore = [&store](const ClipboardItem& i) { return store.largeFullText(i); };
            preview->setOverlay(drag);
        }
        return preview;
    }
    case ItemKind::image: {
        const auto file = store.imageURL(item);
        auto* preview = new ImagePreview(item, file, env, parent);
        if (file) {
            auto* drag = new ScreenshotDragSource(env.thumbnails);
            drag->fileURL = QUrl::fromLocalFile(QString::fromStdString(file->string()));
            // Captures the id alone instead of the whole item. When the store holds no picture
            // under that id, the drag source gets nothing.
            drag->heldPicture = [&store, id = item.id]() -> std::optional<QByteArray> {
                const auto held = store.heldImage(id);
                if (!held)
                    return std::nullopt;
                return imageConversion::bytesOf(*held);
            };
            preview->setOverlay(drag);
        }
        return preview;
    }
    case ItemKind::file: {
        auto* preview = new FileLinePreview(item, env, parent);
        // An item without a path still shows its line and takes clicks, but can't be dragged.
        if (item.filePath) {
            auto* drag = new FileDragSource;
            drag->fileURL = QUrl::fromLocalFile(QString::fromStdString(*item.filePath));
            preview->setOverlay(drag);
        }
        return preview;
    }
    }
    // Each case above returns, so only a kind outside them gets here; the empty widget spares
    // callers a null check.
    return new QWidget(parent);
}

} // namespace tandle
