#include "tandle/shell/AppEvents.h"

namespace tandle {

AppEvents& AppEvents::shared() {
    static auto* events = new AppEvents; // never released: observers may outlive static teardown
    return *events;
}

} // namespace tandle
