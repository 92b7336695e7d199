#pragma once

#include "core/capture/ExcludedAppsList.h"
#include "tandle/settings/PrivacyServices.h"

#include <QList>
#include <QString>

namespace tandle {

class UserDefaults;

// The settings' operations on "excludedAppsJSON": every read decodes the stored text afresh,
// every change stores the whole list; the capture rules read the same key on the next copy.
// A stored value that cannot be read is never replaced. Main thread only.
class ExcludedApplications {
public:
    static constexpr const char* chooserTitle = "Select Application to Exclude";

    ExcludedApplications(UserDefaults& defaults, const PrivacyServices& services);

    UserDefaults& defaults() const { return defaults_; }

    // The stored list, built-in entries dropped.
    ExcludedAppsList stored() const;
    std::vector<ExcludedApp> decode() const { return stored().apps; }
    // Stores `apps` without built-in entries; nothing when they cannot be encoded.
    void encode(const std::vector<ExcludedApp>& apps);
    // Appends one unless it is built in, already listed, or the stored value is unreadable.
    void add(const QString& bundleIdentifier, const QString& name);
    // Removes every entry with this identifier; stores the list also when none was there.
    void remove(const QString& bundleIdentifier);

    // The applications on screen that may be added: each id once under its first window's name,
    // without this application, built-in or listed ones; sorted by name ignoring case, equal
    // names in the window system's order.
    QList<ExcludedApp> runningAppsMenu() const;
    // Asks for an installed application and adds it: the id from its desktop-file id, the name
    // from its Name. Cancelling, or a file that is no application entry, changes nothing.
    void chooseAppToExclude();
    // Where the chooser opens: the first applications folder that exists.
    QString chooserFolder() const;

private:
    void store(const std::optional<std::string>& json);

    UserDefaults& defaults_;
    const PrivacyServices& services_;
};

} // namespace tandle
