#pragma once

#include <QString>

#include <functional>

namespace tandle {

class Dialogs;
class Executor;
class HistoryStore;

// What the Storage page reaches of the running application: the history store (whose root
// folder it measures), the executor its folder scans run on, the confirmation alerts, the toast
// and the application delegate's automatic clean-up.
struct StorageServices {
    HistoryStore& store;
    Executor& executor;
    Dialogs& dialogs;
    std::function<void(const QString& message, double seconds)> showToast;
    std::function<void()> performAutoCleanup;
};

} // namespace tandle
