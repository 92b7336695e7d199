#pragma once

#include <QString>

#include <vector>

namespace tandle {

// The words of the onboarding pages, in the desktop's terms: key glyphs as Linux writes them,
// Accessibility as the X server's key extensions.
struct OnboardingTexts {
    struct Feature {
        QString symbol;
        QString title;
        QString description;
    };
    struct Permission {
        QString symbol;
        QString title;
        QString description;
        QString note;
        QString hint;
        QString button;
    };

    static QString welcomeTitle();
    static QString welcomeSubtitle();
    static QString shortcutTitle();
    static QString shortcutDescription();
    static std::vector<Feature> welcomeFeatures();

    static QString utilitiesTitle();
    static QString utilitiesSubtitle();
    static std::vector<Feature> utilityFeatures();

    static QString permissionsTitle();
    static QString permissionsSubtitle();
    static Permission accessibility();
    static Permission screenshotFolder();
    static Feature privacy();
    static QString permissionsFooter();
    static QString grantedBadge();
};

} // namespace tandle
