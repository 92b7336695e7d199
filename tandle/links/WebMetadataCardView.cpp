#include "tandle/links/WebMetadataCardView.h"

#include "tandle/links/WebMetadataCache.h"
#include "tandle/look/CapsulePill.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/platform/Workspace.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tandle {

namespace {

constexpr int maxImageHeight = 280;

QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

// A one-line label that shortens its text in the middle to the width it gets.
class ElidedLabel : public QLabel {
public:
    void setFullText(const QString& text) {
        full_ = text;
        elide();
    }
    QSize minimumSizeHint() const override { return {20, QLabel::minimumSizeHint().height()}; }
    QSize sizeHint() const override {
        return {fontMetrics().horizontalAdvance(full_) + 2, QLabel::sizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide() { setText(fontMetrics().elidedText(full_, Qt::ElideMiddle, width())); }
    QString full_;
};

// The site's icon, else the globe on a faint accent circle.
class CardIcon : public QWidget {
public:
    explicit CardIcon(int size) : size_(size) { setFixedSize(size + 2, size + 2); }
    void set(const QImage& icon, const QColor& accent) {
        icon_ = icon;
        accent_ = accent;
        update();
    }
    bool showsGlobe() const { return icon_.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        if (!icon_.isNull()) {
            const QRectF frame(1, 1, size_, size_);
            QPainterPath clip;
            clip.addRoundedRect(frame, 4, 4);
            painter.setClipPath(clip);
            const QSizeF fitted = QSizeF(icon_.size()).scaled(frame.size(), Qt::KeepAspectRatio);
            QRectF target(QPointF(), fitted);
            target.moveCenter(frame.center());
            painter.drawImage(target, icon_);
            return;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(accent_, 0.12));
        painter.drawEllipse(QRectF(rect()));
        const double glyph = size_ * 0.65;
        QRectF symbol(0, 0, glyph, glyph);
        symbol.moveCenter(QRectF(rect()).center());
        SymbolIcons::paint(painter, symbol, QStringLiteral("globe"), accent_);
    }

private:
    int size_;
    QImage icon_;
    QColor accent_;
};

// A small, still progress ring: the card has no clock of its own to turn it.
class BusyRing : public QWidget {
public:
    explicit BusyRing(int size) { setFixedSize(size, size); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor ink = palette().color(QPalette::WindowText);
        ink.setAlphaF(0.45f);
        painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 90 * 16, -270 * 16);
    }
};

// The page's main picture: as wide as the card, its aspect kept, at most 280 high.
class HeroImage : public QWidget {
public:
    HeroImage() { setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred); }
    void set(const QImage& image, const QColor& edge) {
        image_ = image;
        edge_ = edge;
        setFixedHeight(heightForWidth(std::max(width(), 1)));
        updateGeometry();
        update();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        if (image_.isNull() || image_.width() == 0)
            return 0;
        const QSizeF fitted = fittedSize(width);
        return int(std::ceil(fitted.height()));
    }
    QSize sizeHint() const override { return {200, heightForWidth(200)}; }

protected:
    // The height follows the width it is given, whatever layout holds the card.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        const int wanted = heightForWidth(width());
        if (wanted != height())
            setFixedHeight(wanted);
    }

    void paintEvent(QPaintEvent*) override {
        if (image_.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QRectF target(QPointF(), fittedSize(width()));
        target.moveCenter(QRectF(rect()).center());
        target.moveTop(0);
        QPainterPath clip;
        clip.addRoundedRect(target, 8, 8);
        painter.setClipPath(clip);
        painter.drawImage(target, image_);
        painter.setClipping(false);
        painter.setPen(QPen(edge_, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(target.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

private:
    QSizeF fittedSize(int width) const {
        return QSizeF(image_.size()).scaled(QSizeF(width, maxImageHeight), Qt::KeepAspectRatio);
    }
    QImage image_;
    QColor edge_;
};

QFont pixelFont(const QFont& base, double size, QFont::Weight weight = QFont::Normal) {
    QFont font = base;
    font.setPixelSize(int(std::lround(size)));
    font.setWeight(weight);
    return font;
}

QFont monospaced(double size) {
    return pixelFont(QFontDatabase::systemFont(QFontDatabase::FixedFont), size);
}

QLabel* plainLabel() {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

struct WebMetadataCardView::Parts {
    QWidget* container = nullptr;
    CardIcon* icon = nullptr;
    QLabel* domain = nullptr;
    ElidedLabel* address = nullptr;
    QLabel* title = nullptr;
    QWidget* loading = nullptr;
    HeroImage* image = nullptr;
    CapsulePill* open = nullptr;
};

WebMetadataCardView::WebMetadataCardView(WebMetadataCache& cache, Workspace& workspace,
                                         QWidget* parent)
    : QWidget(parent), cache_(cache), workspace_(workspace),
      appTheme_(QStringLiteral("tandleCream")), forms_(new QStackedLayout(this)),
      large_(std::make_unique<Parts>()), row_(std::make_unique<Parts>()) {
    forms_->addWidget(new QWidget);
    forms_->addWidget(makeLarge());
    forms_->addWidget(makeRow());
    auto* open = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
    open->setContext(Qt::WindowShortcut);
    connect(open, &QShortcut::activated, this, [this] {
        if (look_.form != WebMetadataCardLook::Form::none)
            openInBrowser();
    });
    tick_ = cache_.updateTick.changed.connect([this](const int&) { refresh(); });
    refresh();
}

WebMetadataCardView::~WebMetadataCardView() = default;

QWidget* WebMetadataCardView::makeLarge() {
    Parts& p = *large_;
    p.container = new QWidget;
    auto* column = new QVBoxLayout(p.container);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    p.icon = new CardIcon(20);
    header->addWidget(p.icon);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    p.domain = plainLabel();
    p.domain->setFont(pixelFont(font(), 13, QFont::DemiBold));
    p.address = new ElidedLabel;
    p.address->setTextFormat(Qt::PlainText);
    p.address->setFont(monospaced(11));
    p.address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    names->addWidget(p.domain);
    names->addWidget(p.address);
    header->addLayout(names, 1);
    header->addSpacing(8);
    p.open = new CapsulePill;
    header->addWidget(p.open);
    column->addLayout(header);
    p.title = plainLabel();
    p.title->setWordWrap(true);
    p.title->setFont(pixelFont(font(), 13, QFont::DemiBold));
    column->addWidget(p.title);
    p.loading = new QWidget;
    auto* loading = new QHBoxLayout(p.loading);
    loading->setContentsMargins(0, 2, 0, 2);
    loading->setSpacing(6);
    loading->addWidget(new BusyRing(11));
    auto* loadingText = plainLabel();
    loadingText->setText(QStringLiteral("Loading preview…"));
    loadingText->setFont(pixelFont(font(), 11.5));
    loadingText->setObjectName(QStringLiteral("secondary"));
    loading->addWidget(loadingText);
    loading->addStretch();
    column->addWidget(p.loading);
    p.image = new HeroImage;
    column->addWidget(p.image);
    return p.container;
}

QWidget* WebMetadataCardView::makeRow() {
    Parts& p = *row_;
    p.container = new QWidget;
    auto* row = new QHBoxLayout(p.container);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    p.icon = new CardIcon(18);
    row->addWidget(p.icon);
    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    p.domain = plainLabel();
    p.domain->setFont(pixelFont(font(), 11, QFont::DemiBold));
    column->addWidget(p.domain);
    p.title = plainLabel();
    p.title->setFont(pixelFont(font(), 11.5, QFont::Medium));
    column->addWidget(p.title);
    p.loading = new QWidget;
    auto* loading = new QHBoxLayout(p.loading);
    loading->setContentsMargins(0, 0, 0, 0);
    loading->setSpacing(4);
    loading->addWidget(new BusyRing(10));
    auto* loadingText = plainLabel();
    loadingText->setText(QStringLiteral("Loading preview…"));
    loadingText->setFont(pixelFont(font(), 10));
    loadingText->setObjectName(QStringLiteral("secondary"));
    loading->addWidget(loadingText);
    loading->addStretch();
    column->addWidget(p.loading);
    p.address = new ElidedLabel;
    p.address->setTextFormat(Qt::PlainText);
    p.address->setFont(monospaced(10));
    column->addWidget(p.address);
    row->addLayout(column, 1);
    row->addSpacing(6);
    p.open = new CapsulePill;
    row->addWidget(p.open, 0, Qt::AlignVCenter);
    return p.container;
}

void WebMetadataCardView::setLink(const std::optional<DetectedURL>& link, bool isPureURL) {
    const bool moved = link != link_;
    link_ = link;
    isPureURL_ = isPureURL;
    refresh();
    if (moved && isVisible())
        startFetch();
}

void WebMetadataCardView::setAppTheme(const QString& storedTheme) {
    appTheme_ = storedTheme;
    refresh();
}

std::optional<QUrl> WebMetadataCardView::url() const {
    return link_ ? webMetadataCardURL(link_->urlString) : std::nullopt;
}

void WebMetadataCardView::openInBrowser() {
    if (const std::optional<QUrl> address = url())
        workspace_.openURL(*address);
    if (onOpen)
        onOpen();
}

void WebMetadataCardView::startFetch() {
    const std::optional<QUrl> address = url();
    if (!address || look_.form == WebMetadataCardLook::Form::none)
        return;
    cache_.fetch(QString::fromStdString(link_->urlString), link_->isNakedDomain);
}

void WebMetadataCardView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    startFetch();
}

void WebMetadataCardView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

void WebMetadataCardView::refresh() {
    std::optional<WebMetadata> record;
    if (link_ && url())
        record = cache_.cachedMetadata(QString::fromStdString(link_->urlString));
    const WebMetadataCardLook::Form before = look_.form;
    look_ = link_ ? webMetadataCardLook(*link_, isPureURL_, record) : WebMetadataCardLook{};
    const ThemePalette colours = ThemePalette::forSetting(appTheme_, palette());
    switch (look_.form) {
    case WebMetadataCardLook::Form::none:
        forms_->setCurrentIndex(0);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setFixedHeight(0);
        break;
    case WebMetadataCardLook::Form::large:
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        paintParts(*large_, colours, false);
        forms_->setCurrentIndex(1);
        break;
    case WebMetadataCardLook::Form::row:
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        paintParts(*row_, colours, true);
        forms_->setCurrentIndex(2);
        break;
    }
    // Only the shown form counts for the card's size.
    for (int index = 0; index < forms_->count(); ++index) {
        const bool shown = index == forms_->currentIndex();
        forms_->widget(index)->setSizePolicy(shown ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                             shown ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
    updateGeometry();
    update();
    if (look_.form != before && onFormChanged)
        onFormChanged();
}

void WebMetadataCardView::paintParts(Parts& p, const ThemePalette& colours, bool compact) {
    const QColor accent = colours.accent();
    const QColor secondary = colours.secondary();
    const auto ink = [](QWidget* widget, const QColor& colour) {
        QPalette shade = widget->palette();
        shade.setColor(QPalette::WindowText, colour);
        shade.setColor(QPalette::Text, colour);
        widget->setPalette(shade);
    };
    p.icon->set(look_.icon, accent);
    p.domain->setText(QString::fromStdString(link_->domain));
    ink(p.domain, accent);
    p.address->setFullText(QString::fromStdString(link_->urlString));
    ink(p.address, secondary);
    for (QLabel* label : p.loading->findChildren<QLabel*>())
        ink(label, secondary);
    p.title->setText(look_.title.value_or(QString()));
    ink(p.title, colours.primary());
    if (!compact) {
        // At most three lines of title.
        p.title->setMaximumHeight(p.title->fontMetrics().lineSpacing() * 3 + 2);
        p.address->setVisible(true);
        p.image->set(look_.image, withAlpha(colours.primary(), 0.08));
        p.image->setVisible(!look_.image.isNull());
    } else {
        p.address->setVisible(look_.showsAddressLine);
    }
    p.title->setVisible(look_.title.has_value());
    p.loading->setVisible(look_.isLoading);

    CapsulePill::Look button;
    button.foreground = accent;
    button.fill = withAlpha(accent, 0.15);
    button.medium = true;
    button.fontPixelSize = compact ? 10 : 11;
    button.symbolPixelSize = compact ? 10 : 11;
    button.trailingSymbolPixelSize = compact ? 7 : 8;
    button.paddingX = compact ? 6 : 8;
    button.paddingY = compact ? 3 : 4;
    button.spacing = 3;
    p.open->onClick = [this] { openInBrowser(); };
    p.open->setLook(button);
    p.open->setContent(QStringLiteral("safari"), QStringLiteral("Open"),
                       QStringLiteral("arrow.up.right"));
    p.open->setToolTip(KeyGlyphs::linuxText(QStringLiteral("Open in default web browser (⌘O)")));
}

void WebMetadataCardView::paintEvent(QPaintEvent*) {
    if (look_.form == WebMetadataCardLook::Form::none)
        return;
    const bool large = look_.form == WebMetadataCardLook::Form::large;
    const QColor primary = palette().color(QPalette::WindowText);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = large ? 12 : 8;
    painter.setPen(QPen(withAlpha(primary, large ? 0.08 : 0.06), 1));
    painter.setBrush(withAlpha(primary, large ? 0.04 : 0.03));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

} // namespace tandle
