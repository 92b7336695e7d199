/*
 * Assembles the onboarding pages as widget trees from the shared cards, labels and texts. Each
 * page is a column with a header and a stack of cards, given equal stretches above and below once
 * its content is in. Flow state is read while a page is being built, so a later change shows only
 * after the page is built again. The permission buttons call back into the flow, which therefore
 * has to outlive the page.
 */
#include "tandle/shell/OnboardingPages.h"

#include "tandle/look/SymbolIcons.h"
#include "tandle/shell/OnboardingCards.h"
#include "tandle/shell/OnboardingFlow.h"
#include "tandle/shell/OnboardingTexts.h"
#include "tandle/system/HotkeyCenter.h"

#include <QFile>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tandle {

using namespace onboarding;

namespace {

// Installs the layout on the widget and clears the style's default margins, so the nested boxes
// add no spacing beyond what is set here.
QVBoxLayout* column(QWidget* page, int spacing) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A page's content sits in the middle of the page area, the room left over shared above and
// below it rather than left as a band over the navigation bar.
void centreVertically(QVBoxLayout* layout) {
    // One stretch goes in before everything and one after what has been added so far, so this must
    // be called last; a widget added later would land below the bottom stretch.
    layout->insertStretch(0, 1);
    layout->addStretch(1);
}

// A centred title over a centred subtitle.
QWidget* header(const QString& title, double titleSize, const QString& subtitle,
                const ThemePalette& palette, QWidget* parent, int topInset) {
    auto* box = new QWidget(parent);
    auto* layout = column(box, 3);
    layout->setContentsMargins(0, topInset, 0, 0);
    layout->addWidget(
        label(title, font(titleSize, QFont::Bold), palette.primary(), box, true, Qt::AlignHCenter));
    layout->addWidget(
        label(subtitle, onboarding::font(13), palette.secondary(), box, true, Qt::AlignHCenter));
    return box;
}

// The right end of the title row shows either the recorder widget from the services or, failing
// that, a plain label with the shortcut's text.
QWidget* shortcutCard(const ThemePalette& palette, const OnboardingFlow& flow,
                      const HotkeyCenter* hotkey, QWidget* parent) {
    auto* card = new OnboardingCard(palette, parent);
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    // A keyboard: the summon shortcut's modifier is Ctrl here, which has no symbol of its own.
    row->addWidget(new OnboardingIconTile(QStringLiteral("keyboard"), palette, 16, card), 0,
                   Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(0);
    titleRow->addWidget(label(OnboardingTexts::shortcutTitle(),
                              onboarding::font(13, QFont::DemiBold), palette.primary(), card));
    titleRow->addSpacing(8);
    titleRow->addStretch(1);
    QWidget* shortcut = nullptr;
    // The factory may be unset, and it may also return null; both cases lead to the label below.
    if (flow.services().makeShortcutRecorder)
        shortcut = flow.services().makeShortcutRecorder(card);
    if (!shortcut) {
        auto* cap = label(OnboardingPages::shortcutText(hotkey),
                          onboarding::font(12, QFont::DemiBold, true), palette.primary(), card,
                          false, Qt::AlignCenter);
        cap->setObjectName(QString::fromLatin1(OnboardingPages::shortcutLabelName));
        cap->setContentsMargins(8, 2, 8, 2);
        // The selector repeats the value of shortcutLabelName by hand, so the two must be changed
        // together or the border disappears.
        cap->setStyleSheet(QStringLiteral("#shortcutKeys { border: 1px solid %1; border-radius: "
                                          "5px; }")
                               .arg(withOpacity(palette.primary(), 0.2).name(QColor::HexArgb)));
        shortcut = cap;
    }
    titleRow->addWidget(shortcut);
    text->addLayout(titleRow);
    text->addWidget(label(OnboardingTexts::shortcutDescription(), onboarding::font(11.5),
                          palette.secondary(), card, true));
    row->addLayout(text, 1);
    card->content()->addLayout(row);
    return card;
}

// Scales the picture to a square and cuts its corners; a source that isn't square is stretched to
// fit.
QPixmap rounded(const QPixmap& source, int size, double radius) {
    QPixmap out(size, size);
    // A new pixmap's contents are undefined, so it is cleared first; the corners outside the clip
    // would otherwise show leftovers.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, size, size), radius, radius);
    painter.setClipPath(clip);
    painter.drawPixmap(QRect(0, 0, size, size), source);
    return out;
}

} // namespace

// Looks for the bundled file first, then the window icon. An empty result tells the welcome page
// to leave the picture out.
std::optional<QPixmap> OnboardingPages::appPicture(int size) {
    if (QFile::exists(QStringLiteral(":/images/AppIcon.svg")))
        return SymbolIcons::asset(QStringLiteral("AppIcon"), size);
    const QIcon icon = QGuiApplication::windowIcon();
    if (!icon.isNull())
        return icon.pixmap(size, size);
    return std::nullopt;
}

// Without a hotkey centre the text is empty, and the label is still made.
QString OnboardingPages::shortcutText(const HotkeyCenter* hotkey) {
    return hotkey ? hotkey->displayText() : QString();
}

QWidget* OnboardingPages::welcome(const ThemePalette& palette, const OnboardingFlow& flow,
                                  const HotkeyCenter* hotkey, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = column(page, 16);

    auto* intro = new QWidget(page);
    auto* introLayout = column(intro, 8);
    // With no picture the intro holds just the header, and no gap is left for the image.
    if (auto picture = appPicture(56)) {
        auto* image = new QLabel(intro);
        image->setObjectName(QStringLiteral("appPicture"));
        // The corner radius of 13 belongs to the 56-pixel size; the same 56 is used for the
        // picture, the clip and the label, so they change together.
        image->setPixmap(rounded(*picture, 56, 13));
        image->setFixedSize(56, 56);
        auto* shadow = new QGraphicsDropShadowEffect(image);
        shadow->setColor(QColor::fromRgbF(0, 0, 0, 0.12f));
        shadow->setBlurRadius(16);
        shadow->setOffset(0, 4);
        // The label takes ownership of the effect. The shadow follows the rounded shape because
        // the corners are transparent.
        image->setGraphicsEffect(shadow);
        introLayout->addWidget(image, 0, Qt::AlignHCenter);
    }
    introLayout->addWidget(header(OnboardingTexts::welcomeTitle(), 22,
                                  OnboardingTexts::welcomeSubtitle(), palette, intro, 0));
    layout->addWidget(intro);

    auto* cards = new QWidget(page);
    auto* cardLayout = column(cards, 10);
    // The shortcut card comes first, and the feature cards follow in the order the texts list
    // them.
    cardLayout->addWidget(shortcutCard(palette, flow, hotkey, cards));
    for (const auto& feature : OnboardingTexts::welcomeFeatures())
        cardLayout->addWidget(makeFeatureCard(feature, palette, cards));
    layout->addWidget(cards);
    centreVertically(layout);
    return page;
}

// Needs neither the flow nor the hotkey, since everything on this page is static text and symbols.
QWidget* OnboardingPages::utilities(const ThemePalette& palette, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = column(page, 14);
    layout->addWidget(header(OnboardingTexts::utilitiesTitle(), 20,
                             OnboardingTexts::utilitiesSubtitle(), palette, page, 4));
    auto* cards = new QWidget(page);
    auto* cardLayout = column(cards, 10);
    for (const auto& feature : OnboardingTexts::utilityFeatures())
        cardLayout->addWidget(makeFeatureCard(feature, palette, cards));
    layout->addWidget(cards);
    centreVertically(layout);
    return page;
}

// Takes the flow as non-const because its buttons start permission requests, whereas the welcome
// page only reads from it.
QWidget* OnboardingPages::permissions(const ThemePalette& palette, OnboardingFlow& flow,
                                      QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = column(page, 14);
    layout->addWidget(header(OnboardingTexts::permissionsTitle(), 20,
                             OnboardingTexts::permissionsSubtitle(), palette, page, 4));
    auto* cards = new QWidget(page);
    auto* cardLayout = column(cards, 12);
    // The grant state is passed by value and the card keeps the look it was built with. After a
    // press that succeeds, the flow's permissionsChanged is the cue to build this page again; the
    // card doesn't switch to its green look by itself.
    auto* accessibility = new OnboardingPermissionCard(
        OnboardingTexts::accessibility(), flow.accessibilityGranted(), palette,
        [&flow] { flow.grantAccessibility(); }, cards);
    // The object names tell the two permission cards apart, as they share one class.
    accessibility->setObjectName(QStringLiteral("accessibilityCard"));
    cardLayout->addWidget(accessibility);
    auto* folder = new OnboardingPermissionCard(
        OnboardingTexts::screenshotFolder(), flow.screenshotFolderGranted(), palette,
        [&flow] { flow.chooseScreenshotFolder(); }, cards);
    folder->setObjectName(QStringLiteral("screenshotFolderCard"));
    cardLayout->addWidget(folder);
    // The privacy card has no state or action, so it is a plain feature card, with its symbol at
    // 18 instead of the default 16 to match the permission symbols above.
    cardLayout->addWidget(makeFeatureCard(OnboardingTexts::privacy(), palette, cards, 18));
    layout->addWidget(cards);
    auto* footer = label(OnboardingTexts::permissionsFooter(), onboarding::font(11),
                         palette.secondary(), page, true, Qt::AlignHCenter);
    footer->setContentsMargins(0, 4, 0, 0);
    layout->addWidget(footer);
    centreVertically(layout);
    return page;
}

} // namespace tandle
