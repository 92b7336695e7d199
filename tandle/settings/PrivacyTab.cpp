/*
 * Builds the Privacy page once, in the constructor, as four sections of the shared settings form;
 * later updates touch only the two permission rows. A click on a permission button asks for access
 * and leaves the row as it is. The outcome comes back through the published grants, whose change
 * signals call refresh(), which reads both grants anew and sets pills and buttons from them. The
 * model and the services are held by reference, so both must outlive the page.
 */
#include "tandle/settings/PrivacyTab.h"

#include "core/capture/PasteboardFilter.h"

#include "tandle/look/SymbolIcons.h"
#include "tandle/platform/ControlText.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/platform/Workspace.h"
#include "tandle/settings/ExcludedAppsEditor.h"
#include "tandle/settings/SettingsForm.h"
#include "tandle/settings/SettingsModel.h"
#include "tandle/settings/StatusPill.h"
#include "tandle/system/AccessibilityAccess.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tandle {

namespace {

// A button in the link style (the accent colour), its title at 12 pixels.
QPushButton* linkButton() {
    auto* button = new QPushButton;
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // The button has no parent yet, so the highlight colour comes from the palette it starts with;
    // it is copied once and does not follow a later palette change.
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::Highlight));
    button->setPalette(palette);
    QFont font = button->font();
    font.setPixelSize(12);
    button->setFont(font);
    return button;
}

// "Title ⟨symbol⟩ … ↗": the whole row, its empty middle included, is the button.
QPushButton* linkRow(const QString& title, const QString& symbol, const QColor& primary,
                     const QColor& secondary) {
    auto* button = new QPushButton;
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // The title sits in a child label and the button's own text stays empty, so assistive tools
    // need the name set here.
    button->setAccessibleName(title);
    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(0, 2, 0, 2);
    const auto add = [layout](QLabel* label) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(label);
    };
    auto* icon = new QLabel;
    icon->setPixmap(SymbolIcons::pixmap(symbol, 16, primary));
    add(icon);
    add(new QLabel(title));
    layout->addStretch(1);
    auto* arrow = new QLabel;
    arrow->setPixmap(SymbolIcons::pixmap(QStringLiteral("arrow.up.right"), 11, secondary));
    add(arrow);
    // A push button works out its size hint from its own text and icon, both empty here, and
    // ignores a layout placed on it. Without this minimum the row could end up lower than its
    // labels.
    button->setMinimumHeight(layout->sizeHint().height());
    return button;
}

// The caller must add the returned row to a layout that sits on a widget; that is when the title,
// the pill and the button get their parent.
QHBoxLayout* permissionRow(const QString& title, StatusPill* pill, QPushButton* button) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(title));
    row->addStretch(1);
    row->setSpacing(8);
    row->addWidget(pill);
    row->addWidget(button);
    return row;
}

} // namespace

// The pills and permission buttons are created here without a parent or text: adding their rows to
// the section gives them the parent, and the closing refresh() gives them their first state.
PrivacyTab::PrivacyTab(SettingsModel& model, const PrivacyServices& services, QWidget* parent)
    : QWidget(parent), model_(model), services_(services),
      excluded_(std::make_unique<ExcludedApplications>(model.defaults(), services)),
      accessibilityPill_(new StatusPill), accessibilityButton_(linkButton()),
      screenshotsPill_(new StatusPill), screenshotsButton_(linkButton()) {
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(20, 12, 20, 20);
    form->setSpacing(6);
    const QColor primary = settings_form::primary(*this);
    const QColor secondary = settings_form::secondary(*this);

    QVBoxLayout* permissions =
        settings_form::addSection(*form, QStringLiteral("Permissions"), permissionsFooter);
    accessibilityButton_->setObjectName(QStringLiteral("accessibilityButton"));
    screenshotsButton_->setObjectName(QStringLiteral("screenshotsButton"));
    permissions->addLayout(
        permissionRow(QStringLiteral("Accessibility"), accessibilityPill_, accessibilityButton_));
    permissions->addLayout(
        permissionRow(QStringLiteral("Screenshots Folder"), screenshotsPill_, screenshotsButton_));
    connect(accessibilityButton_, &QPushButton::clicked, this,
            [this] { model_.accessibility().requestAccess(false); });
    // The callback is looked at on each click, not when the page is built; while it is empty the
    // button still shows but does nothing.
    connect(screenshotsButton_, &QPushButton::clicked, this, [this] {
        if (services_.grantScreenshotFolderAccess)
            services_.grantScreenshotFolderAccess();
    });

    QVBoxLayout* guide =
        settings_form::addSection(*form, QStringLiteral("Setup Guide"), guideFooter);
    guideLink_ = linkRow(QStringLiteral("Show Welcome & Permission Guide…"),
                         QStringLiteral("sparkles"), primary, secondary);
    guideLink_->setObjectName(QStringLiteral("guideLink"));
    guide->addWidget(guideLink_);
    connect(guideLink_, &QAbstractButton::clicked, this, [this] {
        if (services_.showOnboarding)
            services_.showOnboarding();
    });

    QVBoxLayout* excluded =
        settings_form::addSection(*form, QStringLiteral("Excluded Applications"), excludedFooter());
    editor_ = new ExcludedAppsEditor(*excluded_, services_);
    excluded->addWidget(editor_);

    QVBoxLayout* legal =
        settings_form::addSection(*form, QStringLiteral("Privacy & Legal"), legalFooter);
    policyLink_ = linkRow(QStringLiteral("Privacy Policy"), QStringLiteral("hand.raised.square"),
                          primary, secondary);
    policyLink_->setObjectName(QStringLiteral("policyLink"));
    legal->addWidget(policyLink_);
    connect(policyLink_, &QAbstractButton::clicked, this, &PrivacyTab::openPrivacyPolicy);
    // The link's state is settled once, here: an address without a usable page leaves it disabled,
    // with a tip that says why.
    if (!hasPrivacyPolicy())
        policyLink_->setToolTip(QString::fromLatin1(noPolicyTip));
    policyLink_->setEnabled(hasPrivacyPolicy());
    form->addStretch(1);

    // Takes whatever arguments a signal sends and drops them, since refresh() reads the current
    // values itself. It captures this, so the connections are kept in a member and go with the
    // page.
    auto redraw = [this](auto&&...) { refresh(); };
    connections_.push_back(model_.accessibility().isGranted.changed.connect(redraw));
    // The folder grant is optional: without it there is nothing to follow, and refresh() shows the
    // folder as not granted.
    if (services_.screenshotFolderAccess)
        connections_.push_back(services_.screenshotFolderAccess->changed.connect(redraw));
    refresh();
}

PrivacyTab::~PrivacyTab() = default;

// Each name brings its own comma, so the last one lands before "and": names A and B give "Tandle
// ignores clipboard changes from A, B, and any custom applications added above."
QString PrivacyTab::excludedFooter() {
    QString names;
    for (const ExcludedApp& app : PasteboardFilter::builtInExcludedApps())
        names += QString::fromStdString(app.name) + QStringLiteral(", ");
    return QStringLiteral("Tandle ignores clipboard changes from ") + names +
           QStringLiteral("and any custom applications added above.");
}

void PrivacyTab::refresh() {
    const bool trusted = model_.accessibility().isGranted.get();
    accessibilityPill_->setState(trusted ? QStringLiteral("Granted")
                                         : QStringLiteral("Permission Required"),
                                 trusted ? StatusPill::granted() : StatusPill::required());
    accessibilityButton_->setText(
        controlText(KeyGlyphs::linuxText(QStringLiteral("Open System Settings…"))));
    // The Accessibility button goes away once access is granted, while the folder button stays and
    // turns into "Change…", so another folder can still be picked.
    accessibilityButton_->setVisible(!trusted);

    const bool folder = services_.screenshotFolderAccess && services_.screenshotFolderAccess->get();
    screenshotsPill_->setState(folder ? QStringLiteral("Folder access granted")
                                      : QStringLiteral("Permission Required"),
                               folder ? StatusPill::granted() : StatusPill::required());
    screenshotsButton_->setText(
        controlText(folder ? QStringLiteral("Change…") : QStringLiteral("Choose Folder…")));
}

// A valid QUrl may still lack a scheme: "privacy.html" is valid but relative, so it counts as no
// policy, as does the default empty QUrl.
bool PrivacyTab::hasPrivacyPolicy() const {
    const QUrl& url = services_.privacyPolicy;
    return url.isValid() && !url.isRelative();
}

void PrivacyTab::openPrivacyPolicy() {
    if (hasPrivacyPolicy())
        model_.workspace().openURL(services_.privacyPolicy);
}

} // namespace tandle
