#pragma once

#include <QString>

namespace tandle {

// Moving files to the desktop's Trash, where the user can still get them back. Main thread.
class Trash {
public:
    enum class Result { trashed, alreadyGone, failed };

    virtual ~Trash() = default;
    // Moves the file itself (a symbolic link, not what it points to); never deletes.
    virtual Result moveToTrash(const QString& path) = 0;
};

} // namespace tandle
