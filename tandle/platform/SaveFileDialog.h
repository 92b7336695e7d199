#pragma once

#include "tandle/platform/SaveFileChooser.h"

namespace tandle {

// The save chooser as Qt's own file dialog; it asks before replacing an existing file.
class SaveFileDialog final : public SaveFileChooser {
public:
    std::optional<QString> chooseSaveFile(const SaveFileRequest& request, QWidget* parent) override;
};

} // namespace tandle
