/*
 * Shows the outcome of an update check in a message box. The wording is worked out separately from
 * the window, so it can be had without opening one. The presenter builds a fresh box for each
 * outcome and records it in one process-wide guarded pointer, through which the next call finds
 * and removes the previous box.
 */
#include "tandle/shell/UpdateFeedAlert.h"

#include "tandle/platform/DialogStacking.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace tandle {

namespace {

// The pointer clears itself when the box is destroyed, so a closed box reads as null.
QPointer<QMessageBox>& shown() {
    static QPointer<QMessageBox> box;
    return box;
}

} // namespace

UpdateFeedAlert::Texts UpdateFeedAlert::texts(const UpdateCheckOutcome& outcome,
                                              const QString& currentVersion) {
    using Kind = UpdateCheckOutcome::Kind;
    switch (outcome.kind) {
    case Kind::updateAvailable:
        // This kind requires a release to be set, as it is dereferenced unchecked. Both arguments
        // are filled in one pass, so text from the first is not searched for "%2".
        return {QStringLiteral("A new version of Tandle is available!"),
                QStringLiteral("Tandle %1 is now available—you have %2. Would you like to "
                               "download it now?")
                    .arg(outcome.release->version, currentVersion),
                outcome.release->notes, true};
    case Kind::upToDate:
        return {QStringLiteral("You’re up to date!"),
                QStringLiteral("Tandle %1 is currently the newest version available.")
                    .arg(currentVersion),
                {},
                false};
    case Kind::failed:
        break;
    }
    return {QStringLiteral("Update Error!"),
            QStringLiteral("An error occurred in retrieving update information. Please try "
                           "again later."),
            outcome.message, false};
}

QMessageBox* UpdateFeedAlert::current() {
    return shown().data();
}

UpdaterManager::Presenter UpdateFeedAlert::presenter(QString currentVersion) {
    return [currentVersion](const UpdateCheckOutcome& outcome, bool) {
        if (auto* old = shown().data())
            old->deleteLater();
        const Texts t = texts(outcome, currentVersion);
        auto* box = new QMessageBox(outcome.kind == UpdateCheckOutcome::Kind::failed
                                        ? QMessageBox::Warning
                                        : QMessageBox::Information,
                                    t.title, t.body);
        // The box has no parent here and deletes itself when closed.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setTextFormat(Qt::PlainText); // the feed's notes are never markup
        box->setDetailedText(t.details);
        if (t.offersDownload) {
            // Copied because the outcome is only a reference, while the click comes after this
            // function has returned.
            const QUrl url = outcome.release->url;
            QPushButton* download =
                box->addButton(QStringLiteral("Download…"), QMessageBox::AcceptRole);
            box->addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
            QObject::connect(download, &QPushButton::clicked, box,
                             [url] { QDesktopServices::openUrl(url); });
        } else {
            box->addButton(QMessageBox::Ok);
        }
        shown() = box;
        DialogStacking::attach(*box, DialogStacking::currentOwner());
        // Returns at once, unlike exec(), so the updater carries on while the box is open.
        box->show();
        DialogStacking::bringForward(*box);
    };
}

} // namespace tandle
