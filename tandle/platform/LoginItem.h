#pragma once

#include <QUrl>

namespace tandle {

// Whether the application starts when the user logs in, as the desktop sees it.
enum class LoginItemStatus { notRegistered = 0, enabled = 1, requiresApproval = 2, notFound = 3 };

// The application's own entry among the programs the session starts at login. Registering and
// unregistering may fail; callers read the status back rather than trust the answer.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    virtual LoginItemStatus status() const = 0;
    virtual bool registerItem() = 0;
    virtual bool unregisterItem() = 0;
    // Where the user manages the programs started at login.
    virtual QUrl settingsPage() const = 0;
};

} // namespace tandle
