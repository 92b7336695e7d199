#pragma once

namespace tandle {

class Dialogs;
class UserDefaults;

// Which button of the staged-delete alert Return chooses: the popover makes deleting a
// deliberate click, the spotlight panel keeps Delete as the default.
enum class StagedDeleteDefault { cancel, deleteItems };

// Asks before the picked items are deleted ("Delete the checked item?", "Delete 3 checked
// items?"), unless "suppressStagedDeleteAlert" is set. A ticked "Do not ask again" sets it
// whichever button was chosen. True when the user chose Delete or the alert is suppressed.
bool confirmStagedDelete(Dialogs& dialogs, UserDefaults& defaults, int count,
                         StagedDeleteDefault defaultButton);

} // namespace tandle
