#pragma once

#include "tandle/platform/SaveFileChooser.h"

namespace tandle {

// The save chooser as Qt's own file dialog; it asks before replacing an existing file. A name
// typed with another suffix than the one type allowed gets that type's suffix added, so the
// file's name never claims another format than its bytes.
class SaveFileDialog final : public SaveFileChooser {
public:
    std::optional<QString> chooseSaveFile(const SaveFileRequest& request, QWidget* parent) override;
};

// `path` when it ends in "." and `suffix` (any case), else `path` with that added.
QString withRequiredSuffix(const QString& path, const QString& suffix);

} // namespace tandle
