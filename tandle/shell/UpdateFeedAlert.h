#pragma once

#include "tandle/shell/UpdaterManager.h"

#include <QString>

class QMessageBox;

namespace tandle {

// The updater's own window: what a check found, with a way to the download page when there is
// a newer version. Non-modal; a new outcome replaces the one shown.
class UpdateFeedAlert {
public:
    struct Texts {
        QString title;
        QString body;
        QString details; // the release notes, or the failure's reason
        bool offersDownload;
    };
    static Texts texts(const UpdateCheckOutcome& outcome, const QString& currentVersion);

    // The default presenter of UpdaterManager.
    static UpdaterManager::Presenter
    presenter(QString currentVersion = UpdaterManager::buildVersion());
    static QMessageBox* current();
};

} // namespace tandle
