/*
 * Supplies the fixed wording of the onboarding pages, each text or record built anew on every call
 * with no state kept between calls. Single lines come back as plain strings, while cards come back
 * as records holding an icon name beside their words. Texts that need the desktop's key notation
 * pass through one local helper first, so what a caller receives can differ from the literal
 * written here. The lists keep the order in which they are written.
 */
#include "tandle/shell/OnboardingTexts.h"

#include "tandle/platform/KeyGlyphs.h"

namespace tandle {

namespace {

// The bytes are decoded as UTF-8 because some literals hold glyphs outside ASCII, such as ↵ and ⌘;
// read as Latin-1, each would fall apart into several characters. A new text that names a key
// glyph has to come through here too, or it reaches the page unconverted.
QString linuxForm(const char* text) {
    return KeyGlyphs::linuxText(QString::fromUtf8(text));
}

} // namespace

QString OnboardingTexts::welcomeTitle() {
    return QStringLiteral("Welcome to Tandle");
}

QString OnboardingTexts::welcomeSubtitle() {
    return QStringLiteral("Your lightweight, keyboard-driven clipboard companion for Linux.");
}

QString OnboardingTexts::shortcutTitle() {
    return QStringLiteral("Global Access & Instant Search");
}

QString OnboardingTexts::shortcutDescription() {
    return QStringLiteral("Summon your clipboard history anywhere in milliseconds. Click either "
                          "key to customize your shortcut.");
}

std::vector<OnboardingTexts::Feature> OnboardingTexts::welcomeFeatures() {
    // Each entry fills symbol, title and description by position. Literals without linuxForm
    // become a QString through its implicit conversion from UTF-8, so both kinds can stand in one
    // entry.
    return {
        {"arrow.turn.down.left", linuxForm("Instant Copy with ↵"),
         linuxForm(
             "Select any clipping with Return or click to copy it directly to your clipboard, "
             "ready to paste into your active app.")},
        {"square.stack.3d.up", "Multi-Paste & Paste Stacks",
         "Stage multiple items to paste one-by-one in sequence on repeated hotkey presses, or "
         "combine them with custom line breaks."},
    };
}

QString OnboardingTexts::utilitiesTitle() {
    return QStringLiteral("More Than Plain Text");
}

QString OnboardingTexts::utilitiesSubtitle() {
    return QStringLiteral("Built-in tools to manage screenshots, image edits, and developer data.");
}

std::vector<OnboardingTexts::Feature> OnboardingTexts::utilityFeatures() {
    return {
        {"photo.on.rectangle.angled", "Screenshot Ingestion & Quick Drag",
         linuxForm("Automatically captures new screenshots into history with crisp retina "
                   "previews. Drag clippings straight into other apps with auto-trash.")},
        {"pencil.and.outline", "Built-in Image Annotation",
         "Add arrows, highlights, callouts, and blur sensitive content directly inside Tandle "
         "before pasting or sharing."},
        {"wand.and.stars", "Smart Detectors & Quick Actions",
         "Live color previews for HEX/RGB codes, 1-click JSON formatting and minification, URL "
         "opening, and instant word & character statistics."},
    };
}

QString OnboardingTexts::permissionsTitle() {
    return QStringLiteral("Permissions & Privacy");
}

QString OnboardingTexts::permissionsSubtitle() {
    return QStringLiteral("Tandle operates 100% on-device. We only request permissions that "
                          "directly empower your workflow.");
}

// The six strings fill symbol, title, description, note, hint and button by position. All have the
// same type, so two swapped lines would still compile and only show up on the card. The note is
// the one converted here, since it holds ⌘V.
OnboardingTexts::Permission OnboardingTexts::accessibility() {
    // On X11 nothing is granted by the user: typing keys works when the server has XTEST and
    // X Input 2, so the hint names those instead of a settings page.
    return {"accessibility",
            "Accessibility Permission (Direct Paste)",
            "Enables instant direct paste into your active apps upon selecting an item from "
            "clipboard history.",
            linuxForm("Synthesizes ⌘V keystrokes. Never logs keystrokes or monitors user input."),
            "Needs the X server’s XTEST and X Input 2 extensions",
            "Grant Access…"};
}

OnboardingTexts::Permission OnboardingTexts::screenshotFolder() {
    return {"folder.fill.badge.gearshape",
            "Screenshot Folder Access (Optional)",
            linuxForm("Allows Tandle to observe your screenshots directory (e.g. Desktop) to "
                      "automatically import captures into history."),
            "Only reads newly created screenshot files from your chosen folder.",
            "Select your screenshot destination folder",
            "Choose Folder…"};
}

// A Feature rather than a Permission: there is nothing to grant, so it has no note, hint or
// button.
OnboardingTexts::Feature OnboardingTexts::privacy() {
    return {"lock.shield.fill", "100% Private & On-Device",
            "Your clipboard history, images, and notes never leave your computer. No network "
            "tracking, no accounts, and no analytics."};
}

QString OnboardingTexts::permissionsFooter() {
    return QStringLiteral(
        "All permissions are optional and can be modified anytime in Settings › Privacy.");
}

QString OnboardingTexts::grantedBadge() {
    return QStringLiteral("Granted");
}

} // namespace tandle
