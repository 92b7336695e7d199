#pragma once

#include "tandle/platform/Trash.h"

namespace tandle {

// The freedesktop.org Trash ($XDG_DATA_HOME/Trash, or the Trash folder of the file's own
// volume), through QFile::moveToTrash.
class TrashFreedesktop final : public Trash {
public:
    Result moveToTrash(const QString& path) override;
};

} // namespace tandle
