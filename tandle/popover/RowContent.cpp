#include "tandle/popover/RowContent.h"

#include "core/store/HistoryStore.h"
#include "core/support/Unicode.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/popover/HistoryRowActions.h"
#include "tandle/popover/PopoverTextView.h"
#include "tandle/shell/SymbolIcons.h"
#include "tandle/system/AppIconCache.h"
#include "tandle/system/AsyncThumbnailView.h"
#include "tandle/system/FileDragSource.h"
#include "tandle/system/ScreenshotDragSource.h"
#include "tandle/system/TextDragSource.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

namespace tandle {

namespace RowFonts {
QFont sized(int pixels, QFont::Weight weight) {
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}
QFont caption() {
    return sized(11);
}
QFont caption2() {
    return sized(10);
}
QFont body() {
    return sized(13);
}
} // namespace RowFonts

QColor frameworkAccent() {
    return QGuiApplication::palette().color(QPalette::Highlight);
}

QColor faded(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

namespace {

QColor secondaryInk(const QWidget* widget) {
    return faded(widget->palette().color(QPalette::WindowText), 0.55);
}

// Paints up to `maxLines` wrapped lines, the last cut with an ellipsis; returns the height used.
qreal drawLines(QPainter* painter, const QRectF& box, const QString& text, const QFont& font,
                int maxLines) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetricsF metrics(font);
    qreal y = 0;
    int lines = 0;
    layout.beginLayout();
    while (lines < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(box.width());
        ++lines;
        const bool last = lines == maxLines && line.textStart() + line.textLength() < text.size();
        if (painter) {
            if (last) {
                QString rest = text.mid(line.textStart());
                rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
                painter->drawText(QPointF(box.left(), box.top() + y + metrics.ascent()),
                                  metrics.elidedText(rest, Qt::ElideRight, box.width()));
            } else {
                line.draw(painter, QPointF(box.left(), box.top() + y - line.y()));
            }
        }
        y += metrics.lineSpacing();
    }
    layout.endLayout();
    return std::max(y, metrics.lineSpacing());
}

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
    PreviewHost(const ClipboardItem& item, RowEnvironment& env, QWidget* parent)
        : QWidget(parent), item_(item), env_(env) {}

    void setOverlay(DragSourceView* overlay) {
        overlay_ = overlay;
        overlay->setParent(this);
        const ClipboardItem item = item_;
        HistoryRowActions* actions = &env_.actions;
        overlay->onClick = [actions, item](Qt::KeyboardModifiers mods) {
            actions->handleRowClick(item, mods & Qt::ControlModifier, mods & Qt::ShiftModifier);
        };
        overlay->onDragBegan = [actions, item] { actions->dragBegan(item); };
        overlay->onEnded = [actions, item](bool accepted) { actions->dragEnded(accepted, item); };
        overlay->raise();
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        if (overlay_)
            overlay_->setGeometry(rect());
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
            return;
        const auto mods = QGuiApplication::keyboardModifiers();
        env_.actions.handleRowClick(item_, mods & Qt::ControlModifier, mods & Qt::ShiftModifier);
    }

    ClipboardItem item_;
    RowEnvironment& env_;
    DragSourceView* overlay_ = nullptr;
};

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
        return static_cast<int>(std::ceil(drawLines(nullptr, textBox(width), text_, font(), 2)));
    }
    QSize sizeHint() const override { return {300, heightForWidth(300)}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        PreviewHost::resizeEvent(event);
        setFixedHeight(heightForWidth(width()));
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = palette().color(QPalette::WindowText);
        if (color_)
            paintSwatch(painter, QPointF(0, 0), *color_, ink);
        painter.setPen(ink);
        drawLines(&painter, textBox(width()), text_, font(), 2);
    }

private:
    QRectF textBox(int width) const {
        const qreal indent = color_ ? 18 : 0;
        return QRectF(indent, 0, std::max(1.0, width - indent), 1e6);
    }
    QString text_;
    std::optional<DetectedColor> color_;
};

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
        qreal x = 20;
        QString sizeText = line_.size.value_or(QString());
        const QFontMetricsF small(RowFonts::caption2());
        const qreal sizeWidth = sizeText.isEmpty() ? 0 : small.horizontalAdvance(sizeText) + 6;
        painter.setFont(RowFonts::body());
        painter.setPen(palette().color(QPalette::WindowText));
        const QFontMetricsF metrics(RowFonts::body());
        const QString name =
            metrics.elidedText(line_.name, Qt::ElideMiddle, std::max(0.0, width() - x - sizeWidth));
        painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         name);
        if (!sizeText.isEmpty()) {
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
        const QRectF box(0, height() - 14, 4 + 9 + 3 + metrics.horizontalAdvance(badge_) + 4, 14);
        QPainterPath shape;
        shape.addRoundedRect(box, 3, 3);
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
    const std::string full =
        actions->store().fullText(item).value_or(item.text.value_or(std::string()));
    ScrollableTextView::Contents contents;
    contents.fullText = QString::fromStdString(full);
    contents.text =
        QString::fromStdString(unicode::graphemePrefix(full, expandedPreviewCharacters));
    contents.font = RowFonts::body();
    contents.onClick = [actions, item](Qt::KeyboardModifiers mods) {
        actions->handleRowClick(item, mods & Qt::ControlModifier, mods & Qt::ShiftModifier);
    };
    contents.onDragBegan = [actions, item] { actions->dragBegan(item); };
    contents.onEnded = [actions, item](bool accepted) { actions->dragEnded(accepted, item); };
    auto* view = new ScrollableTextView(contents, box);
    view->setFixedHeight(expandedTextHeight(contents.text, contents.font));
    line->addWidget(view, 1);
    return box;
}

} // namespace

ChipButton::ChipButton(Look look, QWidget* parent)
    : QAbstractButton(parent), look_(std::move(look)) {
    setFont(look_.font);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ChipButton::sizeHint() const {
    const QFontMetrics metrics(look_.font);
    int width = metrics.horizontalAdvance(look_.title);
    if (!look_.leadingSymbol.isEmpty())
        width += look_.symbolPixels + 3;
    if (!look_.trailingSymbol.isEmpty())
        width += 8 + 3;
    return {width + 2 * look_.padX,
            std::max(metrics.height(), look_.symbolPixels) + 2 * look_.padY};
}

void ChipButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    QPainterPath shape;
    const qreal radius = look_.capsule ? box.height() / 2 : 0;
    shape.addRoundedRect(box, radius, radius);
    painter.fillPath(shape, look_.fill);
    if (look_.stroke.alpha() > 0) {
        painter.setPen(QPen(look_.stroke, 0.5));
        painter.drawPath(shape);
    }
    qreal x = look_.padX;
    const qreal mid = height() / 2.0;
    if (!look_.leadingSymbol.isEmpty()) {
        const int s = look_.symbolPixels;
        SymbolIcons::paint(painter, QRectF(x, mid - s / 2.0, s, s), look_.leadingSymbol, look_.ink);
        x += s + 3;
    }
    painter.setPen(look_.ink);
    painter.setFont(look_.font);
    const QFontMetricsF metrics(look_.font);
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     look_.title);
    x += metrics.horizontalAdvance(look_.title) + 3;
    if (!look_.trailingSymbol.isEmpty())
        SymbolIcons::paint(painter, QRectF(x, mid - 4, 8, 8), look_.trailingSymbol, look_.ink);
}

QImage sourceAppIcon(const ClipboardItem& item, AppIconCache& icons) {
    if (!item.sourceBundleID)
        return {};
    return icons.icon(QString::fromStdString(*item.sourceBundleID));
}

QWidget* makeRowPreview(const ClipboardItem& item, const RowPresentation& row, RowEnvironment& env,
                        QWidget* parent) {
    HistoryStore& store = env.actions.store();
    switch (item.kind) {
    case ItemKind::text: {
        if (row.expanded)
            return makeExpandedText(item, row, env, parent);
        auto* preview = new CollapsedTextPreview(item, row, env, parent);
        if (item.text) {
            auto* drag = new TextDragSource;
            drag->text = row.collapsedText;
            drag->item = item;
            drag->store = [&store](const ClipboardItem& i) { return store.fullText(i); };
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
            preview->setOverlay(drag);
        }
        return preview;
    }
    case ItemKind::file: {
        auto* preview = new FileLinePreview(item, env, parent);
        if (item.filePath) {
            auto* drag = new FileDragSource;
            drag->fileURL = QUrl::fromLocalFile(QString::fromStdString(*item.filePath));
            preview->setOverlay(drag);
        }
        return preview;
    }
    }
    return new QWidget(parent);
}

namespace {

class MissingFileBox final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor orange(255, 149, 0);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 6, 6);
        painter.fillPath(shape, faded(orange, 0.08));
        painter.setPen(QPen(faded(orange, 0.3), 0.5));
        painter.drawPath(shape);
        SymbolIcons::paint(painter, QRectF(8, (height() - 11) / 2.0, 11, 11),
                           QStringLiteral("exclamationmark.triangle.fill"), orange);
        painter.setFont(RowFonts::sized(11, QFont::Medium));
        painter.setPen(secondaryInk(this));
        painter.drawText(QRectF(25, 0, width() - 25, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         QStringLiteral("File was deleted or missing"));
    }
};

} // namespace

QWidget* makeMissingFileNotice(const ClipboardItem& item, RowEnvironment& env, QWidget* parent) {
    auto* box = new MissingFileBox(parent);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(8, 4, 8, 4);
    line->addStretch(1);
    ChipButton::Look look;
    look.title = QStringLiteral("Dismiss");
    look.font = RowFonts::sized(10, QFont::Medium);
    look.ink = box->palette().color(QPalette::WindowText);
    look.fill = faded(look.ink, 0.08);
    look.stroke = faded(look.ink, 0.15);
    look.padX = 7;
    auto* dismiss = new ChipButton(look, box);
    dismiss->setToolTip(QStringLiteral("Remove this missing file entry from history"));
    HistoryRowActions* actions = &env.actions;
    QObject::connect(dismiss, &QAbstractButton::clicked, box,
                     [actions, item] { actions->deleteItem(item); });
    line->addWidget(dismiss);
    box->setFixedHeight(26);
    return box;
}

QWidget* makeActionLine(const ClipboardItem& item, const RowPresentation& row, RowEnvironment& env,
                        QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    HistoryRowActions* actions = &env.actions;
    const QColor accent = frameworkAccent();
    if (item.kind == ItemKind::image) {
        ChipButton::Look look{QStringLiteral("pencil.tip.crop.circle"),
                              QStringLiteral("Annotate…"),
                              {},
                              accent,
                              faded(accent, 0.14),
                              faded(accent, 0.3),
                              10,
                              RowFonts::sized(10, QFont::Medium),
                              7,
                              2,
                              true};
        auto* chip = new ChipButton(look, box);
        chip->setToolTip(KeyGlyphs::linuxText(QStringLiteral("Annotate Screenshot (⌘E)")));
        QObject::connect(chip, &QAbstractButton::clicked, box,
                         [actions, item] { actions->annotateImage(item); });
        line->addWidget(chip);
    }
    for (const DirectAction& action : row.chips) {
        const ChipLabel label = directActionChip(action);
        ChipButton::Look look{label.symbol,
                              label.title,
                              QStringLiteral("arrow.up.right"),
                              accent,
                              faded(accent, 0.12),
                              Qt::transparent,
                              9,
                              RowFonts::caption2(),
                              5,
                              2,
                              true};
        auto* chip = new ChipButton(look, box);
        chip->setToolTip(KeyGlyphs::linuxText(label.help));
        QObject::connect(chip, &QAbstractButton::clicked, box,
                         [actions, action] { actions->perform(action); });
        line->addWidget(chip);
    }
    if (row.needsExpandToggle) {
        ChipButton::Look look{
            {},
            row.expanded ? QStringLiteral("Show less") : QStringLiteral("Show more"),
            row.expanded ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"),
            accent,
            Qt::transparent,
            Qt::transparent,
            8,
            RowFonts::caption(),
            6,
            4,
            false};
        auto* toggle = new ChipButton(look, box);
        const Uuid id = item.id;
        QObject::connect(toggle, &QAbstractButton::clicked, box,
                         [actions, id] { actions->toggleExpanded(id); });
        line->addWidget(toggle);
    }
    line->addStretch(1);
    return box;
}

} // namespace tandle
