/*
 * Reads and changes the user's list of excluded applications in UserDefaults, and gathers the
 * candidates that can be added to it. No copy is kept between calls: add and remove decode the
 * stored text, derive a new list and pass the result to store, which writes it if there is one.
 * Both ways of adding, from the running applications or through the file chooser, end in add. The
 * defaults and services are held by reference and must outlive this object.
 */
#include "tandle/settings/ExcludedApplications.h"

#include "core/capture/PasteboardFilter.h"
#include "tandle/platform/ApplicationChooser.h"
#include "tandle/platform/DefaultsKeys.h"
#include "tandle/platform/DesktopEntry.h"
#include "tandle/platform/RunningApplications.h"
#include "tandle/platform/UserDefaults.h"

#include <QCollator>
#include <QDir>
#include <QSet>

#include <algorithm>

namespace tandle {

namespace {

QString key() {
    return QString::fromLatin1(defaults::excludedAppsJSON);
}

} // namespace

ExcludedApplications::ExcludedApplications(UserDefaults& defaults, const PrivacyServices& services)
    : defaults_(defaults), services_(services) {}

ExcludedAppsList ExcludedApplications::stored() const {
    // An absent key is passed on as nullopt, which keeps "nothing stored yet" apart from a stored
    // text that is empty or unreadable.
    if (!defaults_.contains(key()))
        return ExcludedAppsList::decode(std::nullopt);
    return ExcludedAppsList::decode(defaults_.string(key()).toStdString());
}

void ExcludedApplications::store(const std::optional<std::string>& json) {
    // No value means the change was refused or could not be encoded; skipping the write leaves the
    // stored text untouched.
    if (json)
        defaults_.set(key(), QString::fromStdString(*json));
}

void ExcludedApplications::encode(const std::vector<ExcludedApp>& apps) {
    store(ExcludedAppsList::encode(apps));
}

void ExcludedApplications::add(const QString& bundleIdentifier, const QString& name) {
    store(stored().adding(bundleIdentifier.toStdString(), name.toStdString()));
}

void ExcludedApplications::remove(const QString& bundleIdentifier) {
    store(stored().removing(bundleIdentifier.toStdString()));
}

QList<ExcludedApp> ExcludedApplications::runningAppsMenu() const {
    QList<ExcludedApp> candidates;
    if (!services_.runningApplications)
        return candidates;
    const ExcludedAppsList listed = stored();
    QSet<QString> taken;
    for (const RunningApplication& app : services_.runningApplications->list()) {
        const std::string id = app.id.toStdString();
        // An id already taken is skipped, so an application with three windows appears once, under
        // the name that came first in the list.
        if (app.id.isEmpty() || taken.contains(app.id) ||
            (!services_.ownApplicationId.isEmpty() && app.id == services_.ownApplicationId) ||
            PasteboardFilter::builtInExcludedBundleIDs().contains(id) || listed.contains(id))
            continue;
        taken.insert(app.id);
        candidates.append({id, (app.name.isEmpty() ? app.id : app.name).toStdString()});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The stable sort keeps names that compare equal, such as "Notes" and "notes", in the order
    // they were listed.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&collator](const ExcludedApp& a, const ExcludedApp& b) {
                         return collator.compare(QString::fromStdString(a.name),
                                                 QString::fromStdString(b.name)) < 0;
                     });
    return candidates;
}

QString ExcludedApplications::chooserFolder() const {
    if (services_.desktopEntries) {
        for (const QString& folder : services_.desktopEntries->applicationFolders())
            if (QDir(folder).exists())
                return folder;
    }
    // Reached when there is no desktop-entry service or none of its folders exists.
    return QDir::homePath();
}

void ExcludedApplications::chooseAppToExclude() {
    if (!services_.applicationChooser || !services_.desktopEntries)
        return;
    const auto path = services_.applicationChooser->chooseDesktopFile(
        QString::fromLatin1(chooserTitle), chooserFolder());
    if (!path)
        return;
    const auto entry = services_.desktopEntries->fromFile(*path);
    if (!entry || entry->id.isEmpty())
        return;
    // Built-in and listed ids are refused by add, silently.
    add(entry->id, entry->name);
}

} // namespace tandle
