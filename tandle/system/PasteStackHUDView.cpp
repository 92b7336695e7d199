/*
 * Draws the card of a running paste stack: a header pill with the position, a scrolling list of
 * rows and a line of key hints. The painted parts keep no copy of the stack or the theme; they
 * read the controller and the defaults as they paint, so a change needs only reload(), which also
 * sets the heights anew. Input goes the other way: a click on a row calls the controller's
 * select(), the close button its cancel(), and the resulting published changes come back as a
 * reload. The static functions hold the measuring and wording rules, and painting and layout share
 * them so that sizes and drawing agree.
 */
#include "tandle/system/PasteStackHUDView.h"

#include "tandle/look/Shade.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/system/PasteStackHUDController.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>

#include <algorithm>
#include <cassert>

namespace tandle {

PasteStackHUDView::Services::Services(
    std::function<std::optional<QString>(const ClipboardItem&)> imagePath,
    std::function<QPixmap(const QUrl& url, int height)> thumbnail)
    : imagePath(std::move(imagePath)), thumbnail(std::move(thumbnail)) {
    // `this->` reaches the members; the parameters of the same names were moved from above.
    assert(this->imagePath && this->thumbnail && "the heads-up rows need their thumbnails");
}

namespace {

// Sized in pixels, because the rows, pills and gaps around the text are laid out in fixed pixels
// too.
QFont hudFont(int pixelSize, QFont::Weight weight) {
    QFont f;
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

// A stroke drawn inside the shape's edge: the shape inset by half the line width.
void outlineInside(QPainter& p, const QRectF& r, double radius, const QColor& color, double width) {
    // The radius shrinks by the same half width, which keeps the stroke parallel to the filled
    // corner: radius 8 and width 1 give an inset and radius of 0.5 and 7.5. The lower bound keeps
    // a small radius from turning negative.
    const double h = width / 2;
    p.setPen(QPen(color, width));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(h, h, -h, -h), std::max(0.0, radius - h),
                      std::max(0.0, radius - h));
}

void fillRounded(QPainter& p, const QRectF& r, double radius, const QColor& color) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(r, radius, radius);
}

int textWidth(const QString& text, const QFont& f) {
    return QFontMetrics(f).horizontalAdvance(text);
}

// The round exit button of the header.
class CloseButton : public QAbstractButton {
public:
    explicit CloseButton(PasteStackHUDView& view) : QAbstractButton(&view), view_(view) {
        setFixedSize(22, 22);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        setToolTip(PasteStackHUDView::closeToolTip());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemePalette theme = view_.themePalette();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(0, 0, 22, 22);
        fillRounded(p, r, 11, theme.surface());
        outlineInside(p, r, 11, theme.border(), 0.5);
        SymbolIcons::paint(p, QRectF(6.5, 6.5, 9, 9), QStringLiteral("xmark"), theme.secondary());
    }

private:
    PasteStackHUDView& view_;
};

// The stack pill: plant, "STACK", the position and, for a loop, the repeat mark.
class Header : public QWidget {
public:
    explicit Header(PasteStackHUDView& view) : QWidget(&view), view_(view) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        layout->addStretch(1);
        // The layout is installed on the header, so adding the button makes the header its parent
        // in place of the view. The view's constructor relies on this to find it.
        layout->addWidget(new CloseButton(view));
        setFixedHeight(PasteStackHUDView::headerHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const PasteStackHUDController& c = view_.controller();
        const ThemePalette theme = view_.themePalette();
        const QFont stackFont = hudFont(10, QFont::Bold);
        const QFont positionFont = hudFont(12, QFont::DemiBold);
        const QString position = PasteStackHUDView::positionText(c.position(), c.total());
        const bool loop = c.isLooping();
        // The sum repeats the steps of `x` below: left padding 10, plant 14, gap 6, the word, gap
        // 6, the position, then 6 + 10 for the repeat mark of a loop, and right padding 10. A
        // change to one must be made in the other, or the pill no longer fits its content.
        int width = 10 + 14 + 6 + textWidth("STACK", stackFont) + 6 +
                    PasteStackHUDView::tabularWidth(position, positionFont) + (loop ? 6 + 10 : 0) +
                    10;
        const QRectF pill(0, 0, width, height());

        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        fillRounded(p, pill, pill.height() / 2, theme.surface());
        outlineInside(p, pill, pill.height() / 2, theme.border(), 0.5);
        double x = 10;
        const double mid = pill.height() / 2;
        // The empty source rectangle stands for the whole pixmap.
        p.drawPixmap(QRectF(x, mid - 7, 14, 14),
                     SymbolIcons::asset(QStringLiteral("plant"), 14, devicePixelRatioF()),
                     QRectF());
        x += 14 + 6;
        const auto drawText = [&](const QString& text, const QFont& f, const QColor& color) {
            p.setFont(f);
            p.setPen(color);
            const int w = textWidth(text, f);
            // The box has one pixel to spare, but `x` moves on by the measured width alone, as the
            // pill's width was summed.
            p.drawText(QRectF(x, 0, w + 1, pill.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
            x += w + 6;
        };
        drawText(QStringLiteral("STACK"), stackFont, theme.accent());
        // The position with digits of equal width, so the pill keeps its size as it counts.
        p.setFont(positionFont);
        p.setPen(theme.primary());
        const QFontMetrics metrics(positionFont);
        // tabularWidth() gives a digit the width of the font's widest one, so "0" serves for all
        // ten. The loop below then covers exactly the width counted for the position above.
        const int digit = PasteStackHUDView::tabularWidth(QStringLiteral("0"), positionFont);
        for (const QChar c : position) {
            const int w = c.isDigit() ? digit : metrics.horizontalAdvance(c);
            p.drawText(QRectF(x, 0, w, pill.height()),
                       Qt::AlignVCenter | (c.isDigit() ? Qt::AlignHCenter : Qt::AlignLeft), c);
            x += w;
        }
        x += 6;
        if (loop)
            SymbolIcons::paint(p, QRectF(x, mid - 5, 10, 10), QStringLiteral("repeat"),
                               theme.accent());
    }

private:
    PasteStackHUDView& view_;
};

// The rows of the stack, each a button that selects its item. Only the rows in view are drawn.
class Rows : public QWidget {
public:
    // Built without a parent; the scroll area takes ownership in setWidget().
    explicit Rows(PasteStackHUDView& view) : view_(view) {
        setMouseTracking(false);
        setCursor(Qt::ArrowCursor);
    }

    void reload() {
        const int n = static_cast<int>(view_.controller().items().size());
        // There is one gap fewer than there are rows. An empty list needs its own case, since n -
        // 1 would take a gap off the margins.
        const int h = n == 0
                          ? 2 * PasteStackHUDView::listMargin
                          : 2 * PasteStackHUDView::listMargin + n * PasteStackHUDView::rowHeight +
                                (n - 1) * PasteStackHUDView::rowSpacing;
        setFixedHeight(h);
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        const PasteStackHUDController& c = view_.controller();
        const ThemePalette theme = view_.themePalette();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto& items = c.items();
        for (int i = 0; i < static_cast<int>(items.size()); ++i) {
            const QRect r = view_.rowRect(i);
            if (r.intersects(event->rect()))
                paintRow(p, theme, r, i, items[static_cast<std::size_t>(i)]);
        }
    }

    // A press on a row belongs to the row, not to the panel's background drag.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }

    // The row under the pointer at release is the one selected, wherever the press began. A
    // release in a gap or margin selects nothing.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        const int n = static_cast<int>(view_.controller().items().size());
        for (int i = 0; i < n; ++i) {
            if (view_.rowRect(i).contains(event->position().toPoint())) {
                // select() publishes changes that reload this widget, so the loop must not go on
                // with its old count.
                view_.controller().select(i);
                return;
            }
        }
    }

private:
    void paintRow(QPainter& p, const ThemePalette& theme, const QRect& rect, int index,
                  const ClipboardItem& item) const {
        using State = PasteStackHUDView::RowState;
        const PasteStackHUDController& c = view_.controller();
        const State state = PasteStackHUDView::rowState(index, c.cursor(), c.isLooping());
        const QRectF r(rect);
        const QColor fill = state == State::current ? faded(theme.accent(), 0.18)
                            : state == State::done  ? QColor(0, 0, 0, 20)
                                                    : theme.cardBackground();
        fillRounded(p, r, 8, fill);
        if (state == State::current)
            outlineInside(p, r, 8, faded(theme.accent(), 0.4), 1);
        else
            outlineInside(p, r, 8, faded(theme.primary(), 0.06), 0.5);

        const double mid = r.center().y();
        // Offsets from the row's left edge: marker 8 to 26, preview 34 to 56, title from 64 up to
        // 12 before the right edge. In a row 300 wide the title gets 300 - 12 - 56 - 8 = 224.
        const QRectF marker(r.left() + 8, mid - 9, 18, 18);
        switch (state) {
        case State::current:
            fillRounded(p, marker, 9, theme.accent());
            SymbolIcons::paint(p, marker.adjusted(5.5, 5.5, -5.5, -5.5),
                               QStringLiteral("arrowtriangle.right.fill"), Qt::white);
            break;
        case State::done:
            fillRounded(p, marker, 9, faded(theme.primary(), 0.08));
            SymbolIcons::paint(p, marker.adjusted(5, 5, -5, -5), QStringLiteral("checkmark"),
                               theme.secondary());
            break;
        case State::other:
            p.setFont(hudFont(10, QFont::Medium));
            p.setPen(theme.secondary());
            p.drawText(marker, Qt::AlignCenter, QString::number(index + 1));
            break;
        }

        const QRectF preview(marker.right() + 8, mid - 11, 22, 22);
        paintPreview(p, theme, preview, item);

        const QRectF title(preview.right() + 8, r.top(), r.right() - 12 - preview.right() - 8,
                           r.height());
        const QFont titleFont =
            hudFont(12, state == State::current ? QFont::DemiBold : QFont::Normal);
        p.setFont(titleFont);
        p.setPen(state == State::current ? theme.primary()
                 : state == State::done  ? faded(theme.secondary(), 0.5)
                                         : faded(theme.primary(), 0.8));
        QString line = PasteStackHUDView::rowTitle(item);
        // Done before the text is measured and shortened, so a title of several lines is cut as
        // the single line it is drawn as. Each break character becomes one space, so a CR LF pair
        // leaves two.
        for (QChar& ch : line) {
            if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r') || ch == QChar::LineSeparator ||
                ch == QChar::ParagraphSeparator)
                ch = QLatin1Char(' ');
        }
        const QString text = QFontMetrics(titleFont).elidedText(line, Qt::ElideRight,
                                                                static_cast<int>(title.width()));
        p.drawText(title, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
    }

    void paintPreview(QPainter& p, const ThemePalette& theme, const QRectF& box,
                      const ClipboardItem& item) const {
        const auto& services = view_.services();
        const auto imagePath = services.imagePath(item);
        if (const auto url = PasteStackHUDView::thumbnailURL(item, imagePath)) {
            const QPixmap thumb = services.thumbnail(*url, 22);
            if (!thumb.isNull()) {
                // The clip must end with the thumbnail: without save and restore, the outline,
                // this row's title and the rows painted after it would be cut to the small box.
                p.save();
                QPainterPath clip;
                clip.addRoundedRect(box, 4, 4);
                p.setClipPath(clip);
                // The whole picture is fitted in and centred, not cropped: a 200 by 100 thumbnail
                // becomes 22 by 11 in the 22 by 22 box, with 5.5 left free above and below.
                const QSizeF scaled = QSizeF(thumb.size()).scaled(box.size(), Qt::KeepAspectRatio);
                p.drawPixmap(QRectF(box.center().x() - scaled.width() / 2,
                                    box.center().y() - scaled.height() / 2, scaled.width(),
                                    scaled.height()),
                             thumb, QRectF(thumb.rect()));
                p.restore();
            } else {
                // Until the thumbnail is ready, the kind's symbol holds its place.
                SymbolIcons::paint(p, box.adjusted(5.5, 5.5, -5.5, -5.5),
                                   PasteStackHUDView::iconName(item), faded(theme.accent(), 0.6));
            }
            outlineInside(p, box, 4, faded(theme.primary(), 0.12), 0.5);
            return;
        }
        SymbolIcons::paint(p, box.adjusted(5.5, 5.5, -5.5, -5.5), PasteStackHUDView::iconName(item),
                           theme.accent());
    }

    PasteStackHUDView& view_;
};

// The stack's keys, as labels only, on one line.
class Hints : public QWidget {
public:
    explicit Hints(PasteStackHUDView& view) : QWidget(&view), view_(view) {
        setFixedHeight(PasteStackHUDView::cardHintsHeight());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemePalette theme = view_.themePalette();
        // The row is laid out for the real width, while the widget's height comes from
        // cardHintsHeight(), which uses `hintsWidth`. The two widths must lead to the same number
        // of lines, or the second line would fall outside the widget.
        const PasteStackHUDView::HintRow row = PasteStackHUDView::hintRow(width());
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const std::size_t n = row.hints.size();
        double middle = 2 + PasteStackHUDView::hintLineHeight / 2.0;
        double x = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (i == row.pushedRight) {
                if (row.exitBelow) {
                    middle += PasteStackHUDView::hintLineHeight + PasteStackHUDView::hintLineGap;
                    x = 0;
                }
                // Puts the exit pair against the right edge. The maximum keeps it from sliding
                // back over hints already drawn when the width is too small.
                x = std::max<double>(x, width() - PasteStackHUDView::hintsWidthOf(row, i, n));
            }
            const double w = PasteStackHUDView::hintsWidthOf(row, i, i + 1);
            paintHint(p, theme, row.hints[i], i, QRectF(x, middle - 9, w, 18));
            x += w + row.spacing;
        }
    }

private:
    static void paintHint(QPainter& p, const ThemePalette& theme,
                          const PasteStackHUDView::KeyHint& hint, std::size_t i,
                          const QRectF& box) {
        QColor color = theme.secondary();
        if (hint.isKeyCap) {
            fillRounded(p, box.translated(0, 0.5), 5, QColor(0, 0, 0, 20)); // its shadow
            fillRounded(p, box, 5, faded(theme.primary(), 0.08));
            outlineInside(p, box, 5, faded(theme.primary(), 0.16), 0.5);
            color = theme.primary();
        } else if (hint.text == QStringLiteral("·")) {
            // Index 1 is the word after the first key cap, drawn as strongly as a cap; the other
            // words stay in the secondary colour.
            color = faded(theme.secondary(), 0.4);
        } else if (i == 1) {
            color = theme.primary();
        }
        p.setFont(PasteStackHUDView::hintFont(hint));
        p.setPen(color);
        p.drawText(box, Qt::AlignCenter, hint.text);
    }

    PasteStackHUDView& view_;
};

} // namespace

PasteStackHUDView::PasteStackHUDView(PasteStackHUDController& controller, UserDefaults& defaults,
                                     Services services, QWidget* parent)
    : QWidget(parent), controller_(controller), defaults_(defaults), services_(std::move(services)),
      lastCursor_(controller.cursor()) {
    setFixedWidth(cardWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(cardMargin, cardMargin, cardMargin, cardMargin);
    layout->setSpacing(spacing);
    auto* header = new Header(*this);
    closeButton_ = header->findChild<CloseButton*>();
    connect(static_cast<QAbstractButton*>(closeButton_), &QAbstractButton::clicked, this,
            [this] { controller_.cancel(); });
    layout->addWidget(header);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows take the viewport's width from this, which is what rowRect() builds on; their
    // height stays the one fixed in Rows::reload().
    scroll_->setWidgetResizable(true);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->viewport()->setAutoFillBackground(false);
    rows_ = new Rows(*this);
    scroll_->setWidget(rows_);
    rows_->setAutoFillBackground(false); // setWidget turns it on: the card shows through
    layout->addWidget(scroll_);
    layout->addWidget(new Hints(*this));

    scrollAnimation_ = new QVariantAnimation(this);
    scrollAnimation_->setDuration(200);
    scrollAnimation_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(scrollAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { scroll_->verticalScrollBar()->setValue(v.toInt()); });

    // The values published differ in type and none is used, since reload() reads them all from the
    // controller; hence the generic parameter.
    const auto redraw = [this](const auto&) { reload(); };
    connections_.push_back(controller_.items.changed.connect(redraw));
    connections_.push_back(controller_.position.changed.connect(redraw));
    connections_.push_back(controller_.total.changed.connect(redraw));
    connections_.push_back(controller_.isLooping.changed.connect(redraw));
    // The reload comes first, so the rows already have their new height when the scrolling is set
    // up. A cursor value that is the same as the last one leaves the list where the user scrolled
    // it.
    connections_.push_back(controller_.cursor.changed.connect([this](int c) {
        reload();
        if (c != lastCursor_) {
            lastCursor_ = c;
            scrollToRow(c);
        }
    }));
    connect(&defaults_, &UserDefaults::changed, this, [this](const QString& key) {
        // Other settings change nothing on the card, so they cause no repaint.
        if (key == QLatin1String(appThemeKey))
            reload();
    });
    reload();
}

PasteStackHUDView::~PasteStackHUDView() = default;

// Looked up afresh on each call and falling back to the cream theme when none is stored, so the
// paint code has no cached colours that could go stale.
ThemePalette PasteStackHUDView::themePalette() const {
    return ThemePalette::forSetting(
        defaults_.string(QLatin1String(appThemeKey), rawValue(AppTheme::tandleCream)));
}

void PasteStackHUDView::reload() {
    const int n = static_cast<int>(controller_.items().size());
    scroll_->setVerticalScrollBarPolicy(showsScrollIndicators(n) ? Qt::ScrollBarAsNeeded
                                                                 : Qt::ScrollBarAlwaysOff);
    scroll_->setFixedHeight(shownListHeight(n));
    // The card is as tall as what it holds; its panel follows.
    setFixedHeight(cardHeight(n));
    static_cast<Rows*>(rows_)->reload();
    update();
    // The header, hints and rows show controller and theme values directly, so each child is asked
    // to repaint even if its size stayed the same.
    for (QWidget* child : findChildren<QWidget*>())
        child->update();
}

void PasteStackHUDView::scrollToRow(int index) {
    const int n = static_cast<int>(controller_.items().size());
    if (index < 0 || index >= n)
        return;
    QScrollBar* bar = scroll_->verticalScrollBar();
    // Aims to bring the row's middle to the middle of the viewport, as far as the scroll range
    // allows. With a viewport 200 high and a row centred at 500 the target is 400; near the ends
    // of the list it is clamped.
    const int target = std::clamp(rowRect(index).center().y() - scroll_->viewport()->height() / 2,
                                  bar->minimum(), bar->maximum());
    // A running scroll is broken off and the new one starts from wherever the bar is, so quick
    // steps through the stack don't make the list jump.
    scrollAnimation_->stop();
    scrollAnimation_->setStartValue(bar->value());
    scrollAnimation_->setEndValue(target);
    scrollAnimation_->start();
}

// In the coordinates of `rows_`, not of the card. Painting, clicks and scrolling share this one
// formula, so a row is hit exactly where it is drawn.
QRect PasteStackHUDView::rowRect(int index) const {
    return QRect(0, listMargin + index * (rowHeight + rowSpacing), rows_->width(), rowHeight);
}

void PasteStackHUDView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The radius 14 equals the panel's corner radius; a different one would let the panel's own
    // background show in the corners or cover its rounding.
    fillRounded(p, QRectF(rect()), 14, themePalette().background());
}

// The panel moves by dragging its background; the window manager runs the move.
void PasteStackHUDView::mousePressEvent(QMouseEvent* event) {
    // There is no window handle until the native window exists. Presses on the header and hints
    // arrive here too, as those widgets don't handle them, while the rows and the close button
    // keep theirs.
    QWindow* handle = window()->windowHandle();
    if (event->button() == Qt::LeftButton && handle)
        handle->startSystemMove();
}

void PasteStackHUDView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        reload();
}

// In a loop the rows before the cursor will come round again, so they don't count as done. With
// the cursor at 2, row 0 is done in a plain stack and other in a looping one.
PasteStackHUDView::RowState PasteStackHUDView::rowState(int index, int cursor, bool looping) {
    if (index == cursor)
        return RowState::current;
    if (index < cursor && !looping)
        return RowState::done;
    return RowState::other;
}

QString PasteStackHUDView::positionText(int position, int total) {
    return QStringLiteral("%1 of %2").arg(position).arg(total);
}

// Counts each digit as wide as the font's widest one: if that is 7 pixels and a "1" only 5, "11"
// still takes 14. Other characters keep their own width.
int PasteStackHUDView::tabularWidth(const QString& text, const QFont& font) {
    const QFontMetrics metrics(font);
    int digit = 0;
    for (char c = '0'; c <= '9'; ++c)
        digit = std::max(digit, metrics.horizontalAdvance(QChar::fromLatin1(c)));
    int width = 0;
    for (const QChar c : text)
        width += c.isDigit() ? digit : metrics.horizontalAdvance(c);
    return width;
}

int PasteStackHUDView::listHeight(int count) {
    // An empty list gets the height of one row, 54. Five rows give 5 * 44 + 10 = 230, seven give
    // 318, and from eight on, where the sum would be 362, the height stays at 340.
    return std::min(std::max(count, 1) * 44 + 10, 340);
}

int PasteStackHUDView::shownListHeight(int count) {
    // What does not fit in the tallest card scrolls.
    const int room = panelHeight - 2 * cardMargin - headerHeight - cardHintsHeight() - 2 * spacing;
    return std::min(listHeight(count), room);
}

// Adds back the parts that shownListHeight() takes off `panelHeight`, so the card cannot grow past
// that height. A part added to one function belongs in the other as well.
int PasteStackHUDView::cardHeight(int count) {
    return 2 * cardMargin + headerHeight + shownListHeight(count) + cardHintsHeight() + 2 * spacing;
}

int PasteStackHUDView::hintsHeightOf(const HintRow& row) {
    return hintsHeight + (row.exitBelow ? hintLineGap + hintLineHeight : 0);
}

// Depends on the measured text and so on the desktop's font: the card gets taller where the hints
// need their second line.
int PasteStackHUDView::cardHintsHeight() {
    return hintsHeightOf(hintRow(hintsWidth));
}

// Used both for measuring and for painting; a font chosen separately in either place would make
// the boxes miss their text.
QFont PasteStackHUDView::hintFont(const KeyHint& hint) {
    if (hint.isKeyCap)
        return hudFont(11, QFont::DemiBold);
    return hudFont(11, hint.text == QStringLiteral("·") ? QFont::Bold : QFont::Medium);
}

// Covers the hints from `from` up to but not including `to`. For widths 20, 50 and 10, the first a
// cap with padding 6, and spacing 6, the result is 20 + 12 + 50 + 10 plus two gaps of 6, that is
// 104. An empty range gives 0.
int PasteStackHUDView::hintsWidthOf(const HintRow& row, std::size_t from, std::size_t to) {
    int total = 0;
    for (std::size_t i = from; i < to; ++i) {
        const KeyHint& hint = row.hints[i];
        total += textWidth(hint.text, hintFont(hint)) + (hint.isKeyCap ? 2 * row.capPadding : 0);
    }
    return total + row.spacing * std::max(0, int(to - from) - 1);
}

PasteStackHUDView::HintRow PasteStackHUDView::hintRow(int available) {
    const std::size_t n = keyHints().size();
    // The last two hints are the exit key and its word, so n - 2 is where the right-aligned part
    // begins: index 5 of the 7.
    HintRow row{keyHints(), 6, 6, n - 2};
    if (hintsWidthOf(row, 0, n) <= available)
        return row;
    // The desktop's key names are longer than the glyphs: the caps and gaps draw closer.
    row.spacing = 3;
    row.capPadding = 3;
    if (hintsWidthOf(row, 0, n) <= available)
        return row;
    // Still too wide: the exit pair takes a second line, at the right edge, and the first holds
    // what it can of the others, each key with its word, at the card's spacing when they fit.
    // No word is cut.
    row.exitBelow = true;
    row.spacing = 6;
    row.capPadding = 6;
    const std::size_t exit = n - 2;
    if (hintsWidthOf(row, 0, exit) > available) {
        row.spacing = 3;
        row.capPadding = 3;
    }
    // With the full list this starts at 5. One step drops the arrow cap and "Select" and reaches
    // 3, where the dot would be left last with nothing to separate, so it goes too and 2 remain.
    // If even those are too wide, the next step leaves 0.
    std::size_t shown = exit;
    while (shown > 0 && hintsWidthOf(row, 0, shown) > available) {
        shown = shown >= 2 ? shown - 2 : 0; // a key and its word
        if (shown > 0 && row.hints[shown - 1].text == QStringLiteral("·"))
            --shown;
    }
    // Takes out what lies between the hints kept and the exit pair. The pair then starts at index
    // `shown`, which is why `pushedRight` is set to it: with 2 kept, the row holds 4 hints and the
    // pair sits at 2 and 3.
    row.hints.erase(row.hints.begin() + static_cast<std::ptrdiff_t>(shown),
                    row.hints.begin() + static_cast<std::ptrdiff_t>(exit));
    row.pushedRight = shown;
    return row;
}

// Up to five rows the scroll bar stays hidden; scrollToRow() can still move the list through it,
// since hiding a bar doesn't disable its value.
bool PasteStackHUDView::showsScrollIndicators(int count) {
    return count > 5;
}

const std::vector<PasteStackHUDView::KeyHint>& PasteStackHUDView::keyHints() {
    // One cap names both arrow keys, so the arrows stay glyphs after the Linux modifier name.
    static const std::vector<KeyHint> hints{
        {KeyGlyphs::linuxText(QStringLiteral("⌘V")), true},
        {QStringLiteral("Paste & Advance"), false},
        {QStringLiteral("·"), false},
        {KeyGlyphs::linuxText(QStringLiteral("⇧")) + QStringLiteral("+↑↓"), true},
        {QStringLiteral("Select"), false},
        {KeyGlyphs::linuxText(QStringLiteral("⇧Esc")), true},
        {QStringLiteral("Exit"), false},
    };
    return hints;
}

// Each kind falls back step by step: an image shows its file name, else its pixel size, else the
// bare word. A file name that is present but empty is passed over for images only. Line breaks
// inside a text stay in and are dealt with by the row's painting.
QString PasteStackHUDView::rowTitle(const ClipboardItem& item) {
    switch (item.kind) {
    case ItemKind::text:
        if (!item.text)
            return QStringLiteral("Empty text");
        return QString::fromStdString(*item.text).trimmed();
    case ItemKind::image:
        if (item.fileName && !item.fileName->empty())
            return QString::fromStdString(*item.fileName);
        if (item.imagePixelSize && !item.imagePixelSize->empty())
            return QStringLiteral("Image (%1)").arg(QString::fromStdString(*item.imagePixelSize));
        return QStringLiteral("Image");
    case ItemKind::file:
        return item.fileName ? QString::fromStdString(*item.fileName) : QStringLiteral("File");
    }
    return {};
}

QString PasteStackHUDView::iconName(const ClipboardItem& item) {
    switch (item.kind) {
    case ItemKind::image:
        return QStringLiteral("photo");
    case ItemKind::file:
        return QStringLiteral("doc");
    case ItemKind::text:
        break;
    }
    // Only the first characters decide, with case and leading spaces counting: "#ff8800" and
    // "rgb(1, 2, 3)" get the palette, while " #ff8800" gets the plain text symbol, as does an item
    // without text.
    const std::string text = item.text.value_or(std::string());
    if (text.starts_with("http://") || text.starts_with("https://"))
        return QStringLiteral("link");
    if (text.starts_with("#") || text.starts_with("rgb"))
        return QStringLiteral("paintpalette");
    return QStringLiteral("doc.text");
}

// The first source present wins, in this order: the stored image, the original path, the file
// path, then text that is itself an absolute path or a file URL. Whether the file exists is not
// checked here. None means the row shows the kind's symbol.
std::optional<QUrl> PasteStackHUDView::thumbnailURL(const ClipboardItem& item,
                                                    const std::optional<QString>& imagePath) {
    if (imagePath)
        return QUrl::fromLocalFile(*imagePath);
    if (item.originalPath)
        return QUrl::fromLocalFile(QString::fromStdString(*item.originalPath));
    if (item.filePath)
        return QUrl::fromLocalFile(QString::fromStdString(*item.filePath));
    if (item.text && item.text->starts_with("/"))
        return QUrl::fromLocalFile(QString::fromStdString(*item.text));
    if (item.text && item.text->starts_with("file://")) {
        // Strict parsing refuses a malformed URL where the default mode would try to repair it;
        // the item then counts as having no thumbnail.
        const QUrl url(QString::fromStdString(*item.text), QUrl::StrictMode);
        if (url.isValid())
            return url;
    }
    return std::nullopt;
}

QString PasteStackHUDView::closeToolTip() {
    return KeyGlyphs::linuxText(QStringLiteral("Exit Stack (⇧Esc)"));
}

} // namespace tandle
