#pragma once

#include "tandle/platform/ApplicationChooser.h"
#include "tandle/platform/Clipboard.h"
#include "tandle/platform/FrontmostApplication.h"
#include "tandle/platform/RunningApplications.h"
#include "tandle/platform/Workspace.h"

#include <memory>

namespace tandle {

// The one place that picks the platform's implementations; everything else takes interfaces.
std::unique_ptr<Clipboard> makeClipboard();
std::unique_ptr<FrontmostApplication> makeFrontmostApplication();
std::unique_ptr<Workspace> makeWorkspace();
std::unique_ptr<RunningApplications> makeRunningApplications();
std::unique_ptr<ApplicationChooser> makeApplicationChooser();

} // namespace tandle
