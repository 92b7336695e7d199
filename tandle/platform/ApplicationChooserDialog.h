#pragma once

#include "tandle/platform/ApplicationChooser.h"

namespace tandle {

// The application chooser as Qt's file dialog on .desktop files, one file at a time.
class ApplicationChooserDialog final : public ApplicationChooser {
public:
    std::optional<QString> chooseDesktopFile(const QString& title,
                                             const QString& startFolder) override;
};

} // namespace tandle
