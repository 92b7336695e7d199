#include "tandle/platform/PlatformFactory.h"

#include "tandle/platform/FrontmostApplicationX11.h"
#include "tandle/platform/X11Clipboard.h"

namespace tandle {

std::unique_ptr<Clipboard> makeClipboard() {
    return std::make_unique<X11Clipboard>();
}

std::unique_ptr<FrontmostApplication> makeFrontmostApplication() {
    return std::make_unique<FrontmostApplicationX11>();
}

} // namespace tandle
