/*
 * Lists other programs' windows by reading properties over an X connection that this object owns.
 * list() takes the window ids from the root window, drops those that isOrdinary() or isOwn() rules
 * out, and asks X11ApplicationIdentity to name the rest. Nothing is cached between calls, and a
 * window may vanish between two reads, so a missing property is an ordinary case throughout.
 */
#include "tandle/platform/RunningApplicationsX11.h"

#include "tandle/platform/X11ApplicationIdentity.h"

#include <QCoreApplication>
#include <QSysInfo>

#include <xcb/xcb.h>

#include <cstring>

namespace tandle {

namespace {

// Reads a property's bytes as 32-bit values in host order. A missing or too short value gives an
// empty list, and a trailing partial word is dropped: 10 bytes give 2 words.
QList<std::uint32_t> words(const std::optional<QByteArray>& value) {
    QList<std::uint32_t> out;
    if (!value || value->size() < qsizetype(sizeof(std::uint32_t)))
        return out;
    const qsizetype count = value->size() / qsizetype(sizeof(std::uint32_t));
    out.resize(count);
    std::memcpy(out.data(), value->constData(), std::size_t(count) * sizeof(std::uint32_t));
    return out;
}

} // namespace

RunningApplicationsX11::RunningApplicationsX11(DesktopEntries entries, const char* display)
    : entries_(std::move(entries)) {
    // xcb_connect never returns null, even on failure, so the error has to be asked for and the
    // destructor can disconnect in either case. On failure root_ stays 0, which makes list()
    // return nothing.
    connection_ = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(connection_))
        return;
    if (xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data)
        root_ = screen->root;
}

RunningApplicationsX11::~RunningApplicationsX11() {
    xcb_disconnect(connection_);
}

QList<std::uint32_t> RunningApplicationsX11::atoms(std::uint32_t window, const char* name) {
    return words(x11::property(connection_, window, name, XCB_ATOM_ATOM));
}

bool RunningApplicationsX11::isOrdinary(std::uint32_t window) {
    // The first type the window names is the one it prefers.
    const QList<std::uint32_t> types = atoms(window, "_NET_WM_WINDOW_TYPE");
    if (!types.isEmpty() && types.front() != x11::atom(connection_, "_NET_WM_WINDOW_TYPE_NORMAL"))
        return false;
    // A window without this property yields an empty list and so counts as ordinary.
    return !atoms(window, "_NET_WM_STATE")
                .contains(x11::atom(connection_, "_NET_WM_STATE_SKIP_TASKBAR"));
}

bool RunningApplicationsX11::isOwn(std::uint32_t window) {
    const QList<std::uint32_t> pid =
        words(x11::property(connection_, window, "_NET_WM_PID", XCB_ATOM_CARDINAL));
    if (pid.isEmpty() || pid.front() != std::uint32_t(QCoreApplication::applicationPid()))
        return false;
    // The same number on another machine is another process.
    const auto machine = x11::property(connection_, window, "WM_CLIENT_MACHINE", XCB_ATOM_STRING);
    // A window that names no machine is taken to be local, so the matching process id alone
    // decides.
    return !machine || QString::fromLocal8Bit(*machine) == QSysInfo::machineHostName();
}

QList<RunningApplication> RunningApplicationsX11::list() {
    QList<RunningApplication> applications;
    if (root_ == 0 || xcb_connection_has_error(connection_))
        return applications;
    const QList<std::uint32_t> clients =
        words(x11::property(connection_, root_, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW));
    for (const std::uint32_t window : clients) {
        if (!isOrdinary(window) || isOwn(window))
            continue;
        const auto identity = X11ApplicationIdentity::of(connection_, window, entries_);
        if (!identity.id)
            continue; // a window gone meanwhile, or one that names no application
        applications.append({*identity.id, identity.name.value_or(*identity.id)});
    }
    return applications;
}

} // namespace tandle
