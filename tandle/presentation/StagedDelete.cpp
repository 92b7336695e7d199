/*
 * Asks the user to confirm a delete and returns the answer, leaving the deletion itself to the
 * caller; a stored "do not ask again" is read first and answers yes without building an alert.
 */
#include "tandle/presentation/StagedDelete.h"

#include "tandle/platform/UserDefaults.h"
#include "tandle/presentation/Dialogs.h"

namespace tandle {

namespace {

const QString suppressStagedDeleteKey = QStringLiteral("suppressStagedDeleteAlert");

} // namespace

bool confirmStagedDelete(Dialogs& dialogs, UserDefaults& defaults, int count,
                         StagedDeleteDefault defaultButton) {
    if (defaults.boolean(suppressStagedDeleteKey, false))
        return true;
    Alert alert;
    alert.style = Alert::Style::warning;
    alert.message = count == 1 ? QStringLiteral("Delete the checked item?")
                               : QStringLiteral("Delete %1 checked items?").arg(count);
    alert.informativeText = QStringLiteral(
        "They're removed from Tandle's history. This can't be undone. Screenshot files on disk "
        "are left where they are.");
    const bool deleteIsDefault = defaultButton == StagedDeleteDefault::deleteItems;
    // Delete has to stay first, because the return below tests for button 0. Exactly one of the
    // two is the default.
    alert.buttons = {{QStringLiteral("Delete"), true, deleteIsDefault},
                     {QStringLiteral("Cancel"), false, !deleteIsDefault}};
    alert.suppressionTitle = QStringLiteral("Do not ask again");
    const AlertAnswer answer = dialogs.run(alert);
    // Saved before the answer is looked at: ticking the box and cancelling returns false now, but
    // the next call returns true unasked.
    if (answer.suppressed)
        defaults.set(suppressStagedDeleteKey, true);
    return answer.button == 0;
}

} // namespace tandle
