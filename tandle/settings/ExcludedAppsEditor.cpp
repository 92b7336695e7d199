/*
 * Shows the excluded applications as a scrolling list, built-in ones first and the user's own
 * below, with a menu for adding more. The buttons and menu entries do not touch the rows: they
 * call ExcludedApplications, and when UserDefaults reports a change to the list's key, refresh
 * rebuilds the rows from what is stored. A change made elsewhere through the same UserDefaults
 * object therefore shows up here as well. The menu's entries are rebuilt separately, on opening.
 */
#include "tandle/settings/ExcludedAppsEditor.h"

#include "core/capture/PasteboardFilter.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/platform/ControlText.h"
#include "tandle/platform/DefaultsKeys.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/presentation/PullDownButton.h"
#include "tandle/settings/SettingsForm.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>

namespace tandle {

namespace {

constexpr int iconSize = 16;
constexpr int identifierWidth = 170;

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// "Default" on a faint capsule.
class Badge final : public QLabel {
public:
    // The margins are the capsule's padding: paintEvent fills the whole widget, and the label
    // keeps its text inside them.
    explicit Badge(const QString& text) : QLabel(text) { setContentsMargins(6, 2, 6, 2); }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = settings_form::secondary(*this);
        fill.setAlphaF(0.12f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        const QRectF bounds = rect();
        p.drawRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
        // The base class opens its own painter on this widget, and two may not be active on it at
        // once, so this one ends first. The order also puts the text on top of the capsule.
        p.end();
        QLabel::paintEvent(event);
    }
};

// The list box's ground: a faint rounded fill under a faint outline.
class ListBox final : public QFrame {
public:
    using QFrame::QFrame;

protected:
    // QFrame's own painting is not called, so the fill and outline drawn here are all the box
    // shows of itself.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = settings_form::primary(*this);
        QColor line = fill;
        fill.setAlphaF(0.03f);
        line.setAlphaF(0.08f);
        p.setBrush(fill);
        p.setPen(QPen(line, 1));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
};

} // namespace

// Builds the box, the scroll area and the menu button once; later changes replace just the rows
// and the menu's entries. rows_ starts as null and is set when the scrolled content exists, which
// has to come before the refresh at the end.
ExcludedAppsEditor::ExcludedAppsEditor(ExcludedApplications& apps, const PrivacyServices& services,
                                       QWidget* parent)
    : QWidget(parent), apps_(apps), services_(services), rows_(nullptr),
      menuButton_(new QToolButton), menu_(new QMenu(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(8);

    auto* box = new ListBox;
    box->setObjectName(QStringLiteral("excludedAppsList"));
    box->setFixedHeight(listHeight);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(1, 1, 1, 1); // inside the outline
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, and with no horizontal bar a row has to fit in it;
    // this is why long identifiers are shortened in row.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    rows_ = new QVBoxLayout(content);
    rows_->setContentsMargins(6, 6, 6, 6);
    rows_->setSpacing(4);
    scroll->setWidget(content);
    boxLayout->addWidget(scroll);
    layout->addWidget(box);

    // The style's arrow sits in the corner against the title's "…": the title carries it.
    pull_down::make(*menuButton_);
    pull_down::setTitle(*menuButton_, QString::fromUtf8(menuTitle));
    menuButton_->setObjectName(QStringLiteral("excludeApplicationMenu"));
    menuButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    menuButton_->setMenu(menu_);
    menuButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(menuButton_, 0, Qt::AlignLeft);
    // The running applications are read each time the menu opens.
    connect(menu_, &QMenu::aboutToShow, this, &ExcludedAppsEditor::rebuildMenu);

    // Other settings report through the same signal, so the key is compared first. Having this as
    // the context object ends the connection when the editor is destroyed.
    connect(&apps_.defaults(), &UserDefaults::changed, this, [this](const QString& key) {
        if (key == QLatin1String(defaults::excludedAppsJSON))
            refresh();
    });
    refresh();
}

// Builds one line of the list: icon, name, shortened identifier, then a badge or a remove button
// at the right end. The widget is returned without a parent and gets one when refresh adds it to
// the layout.
QWidget* ExcludedAppsEditor::row(const ExcludedApp& app, bool builtIn) {
    auto* widget = new QWidget;
    widget->setObjectName(builtIn ? QStringLiteral("builtInExclusion")
                                  : QStringLiteral("customExclusion"));
    widget->setProperty("bundleIdentifier", text(app.bundleIdentifier));
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(6);

    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("exclusionIcon"));
    icon->setFixedSize(iconSize, iconSize);
    // The icon lookup is optional, and it may also return a null image; both cases lead to the
    // symbol fallback below.
    const QImage image = services_.applicationIcon
                             ? services_.applicationIcon(text(app.bundleIdentifier))
                             : QImage();
    if (!image.isNull()) {
        icon->setPixmap(QPixmap::fromImage(image).scaled(iconSize, iconSize, Qt::IgnoreAspectRatio,
                                                         Qt::SmoothTransformation));
        // The "symbol" property records which fallback is showing and is empty when the
        // application's real icon was found.
        icon->setProperty("symbol", QString());
    } else {
        const QString symbol =
            builtIn ? QStringLiteral("lock.shield.fill") : QStringLiteral("app.fill");
        icon->setPixmap(SymbolIcons::pixmap(symbol, iconSize, settings_form::secondary(*this)));
        icon->setProperty("symbol", symbol);
    }
    layout->addWidget(icon);
    layout->addWidget(new QLabel(text(app.name)));

    QLabel* identifier = settings_form::label({}, 11, true);
    // Width is measured with the label's own font, so the label has to exist before its text is
    // worked out. Cutting in the middle keeps both ends of the identifier readable, and the
    // tooltip holds it in full.
    identifier->setText(identifier->fontMetrics().elidedText('(' + text(app.bundleIdentifier) + ')',
                                                             Qt::ElideMiddle, identifierWidth));
    identifier->setToolTip(text(app.bundleIdentifier));
    layout->addWidget(identifier);
    layout->addStretch(1);

    // Built-in exclusions get a badge in place of the button, so the list offers no way to remove
    // them.
    if (builtIn) {
        auto* badge = new Badge(QString::fromLatin1(defaultBadge));
        badge->setObjectName(QStringLiteral("defaultBadge"));
        QFont font = badge->font();
        font.setPixelSize(10);
        font.setWeight(QFont::Medium);
        badge->setFont(font);
        badge->setForegroundRole(QPalette::PlaceholderText);
        layout->addWidget(badge);
    } else {
        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("removeExclusion"));
        remove->setAutoRaise(true);
        remove->setIcon(SymbolIcons::icon(QStringLiteral("xmark.circle.fill"),
                                          settings_form::secondary(*this), iconSize));
        remove->setToolTip(QStringLiteral("Remove ") + text(app.name));
        remove->setAccessibleName(remove->toolTip());
        // The id is captured by value because app refers to an element of a list owned by the
        // caller, which may be gone by the time of the click.
        connect(remove, &QToolButton::clicked, this,
                [this, id = text(app.bundleIdentifier)] { apps_.remove(id); });
        layout->addWidget(remove);
    }
    return widget;
}

// Empties the layout and fills it again from the built-in and stored lists. Rebuilding everything
// keeps the order fixed: built-in rows, divider, stored rows, stretch.
void ExcludedAppsEditor::refresh() {
    while (QLayoutItem* item = rows_->takeAt(0)) {
        // A row may be removing itself from its own button: it goes once that click is over.
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        // takeAt hands over ownership of the item, and deleting it does not delete its widget, so
        // the two are disposed of separately. The closing stretch is an item without a widget and
        // needs just this.
        delete item;
    }
    for (const ExcludedApp& app : PasteboardFilter::builtInExcludedApps())
        rows_->addWidget(row(app, true));
    const ExcludedAppsList stored = apps_.stored();
    // With no stored entries the divider is left out too, as it would have nothing to separate.
    if (!stored.apps.empty()) {
        auto* divider = new QFrame;
        divider->setObjectName(QStringLiteral("exclusionDivider"));
        divider->setFrameShape(QFrame::HLine);
        auto* faded = new QGraphicsOpacityEffect(divider);
        faded->setOpacity(0.3);
        divider->setGraphicsEffect(faded);
        auto* padded = new QWidget;
        auto* dividerLayout = new QVBoxLayout(padded);
        dividerLayout->setContentsMargins(0, 2, 0, 2);
        dividerLayout->addWidget(divider);
        rows_->addWidget(padded);
        for (const ExcludedApp& app : stored.apps)
            rows_->addWidget(row(app, false));
    }
    // Takes up the spare height so that a short list stays at the top of the box.
    rows_->addStretch(1);
    // A stored list that cannot be read is kept as it is: nothing can be added to it here.
    menuButton_->setEnabled(stored.isEditable());
    menuButton_->setToolTip(stored.isEditable()
                                ? QString()
                                : QStringLiteral("The stored list cannot be read; it is kept "
                                                 "unchanged."));
}

// Runs on aboutToShow, so an application started since the last opening is offered and one that
// has just been excluded is not.
void ExcludedAppsEditor::rebuildMenu() {
    menu_->clear();
    const QList<ExcludedApp> candidates = apps_.runningAppsMenu();
    // Without candidates the section heading is left out, and the menu offers just the chooser
    // entry.
    if (!candidates.isEmpty()) {
        menu_->addSection(QString::fromLatin1(runningSection));
        for (const ExcludedApp& app : candidates) {
            // The entry holds its own copy of app, since candidates ends with this call while the
            // action lives on. The plain name is what gets stored; controlText is applied to the
            // menu's label alone.
            menu_->addAction(controlText(text(app.name)), this, [this, app] {
                apps_.add(text(app.bundleIdentifier), text(app.name));
            });
        }
    }
    menu_->addSeparator();
    menu_->addAction(controlText(QString::fromUtf8(chooseTitle)), this,
                     [this] { apps_.chooseAppToExclude(); });
}

} // namespace tandle
