#pragma once

#include "tandle/platform/FolderChooser.h"

class QFileDialog;

namespace tandle {

// The folder chooser as Qt's own file dialog: folders only, one at a time, the message shown
// above the buttons. Qt's dialog rather than the desktop's, which has no place for the message.
class FolderChooserDialog final : public FolderChooser {
public:
    std::optional<QString> chooseFolder(const FolderChooserRequest& request) override;
    // Makes `dialog` the chooser of `request`, not yet shown.
    static void prepare(QFileDialog& dialog, const FolderChooserRequest& request);
};

} // namespace tandle
